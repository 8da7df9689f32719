// How long work reports how far it has come, without knowing who listens.
#pragma once

#include <cstdint>
#include <functional>

namespace apack {

// Called by long work now and then with how much of it is done.
using ProgressHook = std::function<void(std::uint64_t done, std::uint64_t total)>;

}  // namespace apack
