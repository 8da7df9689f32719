"""Types the modules share."""

from __future__ import annotations

import os
from typing import Union

# Any object with the buffer protocol and contiguous bytes is taken; these are the usual ones.
BytesLike = Union[bytes, bytearray, memoryview]
# A name or list line: str (UTF-8, other bytes kept as surrogates as os.fsdecode does), bytes or a path.
NameLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]


def read_file(path: PathLike) -> bytes:
    """The whole file's bytes; OSError (with its errno and file name) when it cannot be read."""
    with open(path, "rb") as file:
        return file.read()
