// Failure rows of the level pack splitter, the level joiner and the compressor.
#include "matrix.h"

std::vector<FailureRow> LevelToolRows() { return {}; }
