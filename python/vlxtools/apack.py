"""The level codec: the streams of ``apack -LEVEL``, in memory.

``compress(data, level)`` gives exactly the bytes ``apack -LEVEL`` writes for a file of these
bytes, and ``decompress(stream)`` gives them back. Both release the GIL while they work, so
threads compress in parallel.
"""

from __future__ import annotations

from . import _native
from ._errors import FormatError, LimitError
from ._types import BytesLike

__all__ = ["compress", "decompress", "compress_bound", "FASTEST", "DEFAULT_LEVEL", "BEST",
           "DEFAULT_MAX_LENGTH", "MAX_INPUT", "FormatError", "LimitError"]

#: ``apack -1``: the fastest search.
FASTEST = 1
#: ``apack -6``, the program's default.
DEFAULT_LEVEL = 6
#: ``apack -9``: the smallest streams.
BEST = 9
#: The output limit of decompress unless the caller gives another: 64 MiB, the largest input the
#: apack program takes, so every stream it writes decompresses within it.
DEFAULT_MAX_LENGTH = 64 * 1024 * 1024
#: The largest input compress takes (4 GiB less one byte).
MAX_INPUT: int = _native.MAX_COMPRESS_INPUT


def compress(data: BytesLike, level: int = DEFAULT_LEVEL) -> bytes:
    """Compress data at level 1 to 9: the bytes ``apack -LEVEL`` writes for a file of these bytes.

    data is any bytes-like object (bytes, bytearray, memoryview, array, ...). An empty input gives
    an empty stream. ValueError for a level outside 1..9 (TypeError for one that is no int) or an input over MAX_INPUT bytes.

    >>> stream = compress(b"#####\\r\\n#.@.#\\r\\n#####\\r\\n")
    >>> decompress(stream)
    b'#####\\r\\n#.@.#\\r\\n#####\\r\\n'
    """
    return _native.compress(data, _level(level))


def decompress(data: BytesLike, max_length: int = DEFAULT_MAX_LENGTH) -> bytes:
    """The bytes of a stream, as ``apack -d`` gives them.

    A stream that would give more than max_length bytes raises LimitError (memory stays within
    max_length and the stream); one that is not a stream raises FormatError with the offset of the
    fault in the stream. Both are ValueError.
    """
    if not isinstance(max_length, int) or max_length < 0:
        raise ValueError(f"max_length must be an int of 0 or more, not {max_length!r}")
    return _native.decompress(data, max_length)


def compress_bound(size: int) -> int:
    """The longest stream compress gives for an input of size bytes."""
    if not isinstance(size, int) or size < 0:
        raise ValueError(f"size must be an int of 0 or more, not {size!r}")
    return _native.compress_bound(size)


def _level(level: int) -> int:
    # The range is the core's to judge (ValueError); a float or a bool is no level at all.
    if isinstance(level, bool) or not isinstance(level, int):
        raise TypeError(f"level must be an int from {FASTEST} to {BEST}, not {level!r}")
    return level if -(2**31) <= level < 2**31 else 0
