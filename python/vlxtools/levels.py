"""Level packs and joined level files: lvlcarve, lvlmerge and ``vlxinfo levels`` in memory.

``carve`` splits a level pack into the level files lvlcarve writes, ``merge`` compresses level
files and joins them as lvlmerge does with our compressor, ``join`` joins streams already made,
and ``JoinedFile`` reads a joined file back, each level decoded.
"""

from __future__ import annotations

import os
from typing import Iterable, Iterator, List, Mapping, NamedTuple, Optional, Tuple, Union

from . import _native
from ._errors import FormatError, LimitError
from ._types import BytesLike, NameLike, PathLike, read_file
from .apack import DEFAULT_LEVEL, DEFAULT_MAX_LENGTH, _level

__all__ = ["carve", "join", "merge", "JoinedFile", "LevelFile", "Level", "CarvedPack",
           "MAX_ENTRY", "LEVEL_LIMIT", "FormatError", "LimitError"]

#: The largest compressed level a joined file holds: its size is a 16-bit word.
MAX_ENTRY: int = _native.MAX_JOINED_ENTRY
#: A level of a joined file that unpacks to more bytes than this is taken as malformed.
LEVEL_LIMIT: int = _native.LEVEL_LIMIT


class LevelFile(NamedTuple):
    """A level file as lvlcarve writes it: ``number`` (from 1, in pack order), ``name``
    (``"00000001.lev"``), ``title`` (None when the level has none), ``rows`` and ``data``, the
    file's bytes (``; <title>`` first when there is a title, every line ending with CR LF)."""

    number: int
    name: str
    title: Optional[str]
    rows: int
    data: bytes


class CarvedPack(NamedTuple):
    """What lvlcarve makes of a pack: ``levels``, the level files in pack order, and ``too_big``,
    the numbers of the levels it reports as ``Level N is too big`` (and writes no file for)."""

    levels: List[LevelFile]
    too_big: List[int]


class Level(NamedTuple):
    """A level of a joined file, decoded: ``number`` (its place, from 1), ``title`` (None when the
    level has none), ``rows``, ``columns`` (the longest row) and ``data``, the level file's bytes."""

    number: int
    title: Optional[str]
    rows: int
    columns: int
    data: bytes


def carve(pack: BytesLike) -> CarvedPack:
    """The level files lvlcarve writes for a level pack of these bytes, and the numbers it
    reports too big. Any bytes are a pack: this never raises for the pack's content.

    >>> carved = carve(b"; First\\r\\n#####\\r\\n#@$.#\\r\\n#####\\r\\n")
    >>> carved.levels[0].name, carved.levels[0].title, carved.levels[0].rows
    ('00000001.lev', 'First', 3)
    """
    levels, too_big = _native.carve(pack)
    return CarvedPack([LevelFile(number, name, title or None, rows, data)
                       for number, name, title, rows, data in levels], too_big)


def join(compressed_levels: Iterable[BytesLike]) -> bytes:
    """The joined file lvlmerge's second phase writes for compressed files of these bytes, in this
    order: ``TSRL``, each stream after its size as a 16-bit word, four zero bytes. ValueError for a
    stream of more than MAX_ENTRY bytes."""
    return _native.join(list(compressed_levels))


LevelFiles = Union[Mapping[NameLike, BytesLike], Iterable[Union[Tuple[NameLike, BytesLike], LevelFile]]]


def merge(level_files: LevelFiles, level: int = DEFAULT_LEVEL) -> bytes:
    """The joined file lvlmerge writes, with our compressor at level, for a directory that holds
    exactly these level files: each compressed as ``apack -LEVEL`` does, joined in lvlmerge's order
    of the names (ASCII letters folded to upper case), whatever order they come in.

    level_files is a mapping of names to bytes, or an iterable of ``(name, data)`` pairs or of
    LevelFile (what carve gives). Names must match ``*.LEV`` ignoring case, as lvlmerge's search
    does; ValueError for one that does not, for two that would compress into one file, and for a
    level whose stream is longer than MAX_ENTRY bytes.
    """
    items = level_files.items() if isinstance(level_files, Mapping) else level_files
    pairs = [(os.fsencode(item.name), item.data) if isinstance(item, LevelFile) else (os.fsencode(item[0]), item[1])
             for item in items]
    return _native.merge(pairs, _level(level))


class JoinedFile:
    """A joined level file read from bytes: ``entries`` are its compressed levels in file order,
    ``levels()`` decodes them. Reading raises FormatError, at the place it ends, for bytes that are
    not a whole joined file (no ``TSRL``, cut off in an entry or before the end marker)."""

    def __init__(self, data: bytes) -> None:
        self._joined = _native.Joined(data)
        self._data = data
        #: The compressed levels, each as it stands after its size word.
        self.entries: List[bytes] = self._joined.entries()
        #: Where each entry's size word stands in the file.
        self.offsets: List[int] = self._joined.places()

    @classmethod
    def from_bytes(cls, data: BytesLike) -> "JoinedFile":
        """Read a joined file from its bytes."""
        return cls(bytes(data))

    @classmethod
    def from_file(cls, path: PathLike) -> "JoinedFile":
        """Read the joined file at path; OSError when the file cannot be read."""
        return cls(read_file(path))

    def level(self, index: int) -> Level:
        """The index-th level (from 0) decoded. FormatError, at the stream's offset in the file, for
        an entry that is no stream or unpacks to more than LEVEL_LIMIT bytes."""
        if index < 0:
            index += len(self.entries)
        return Level(*self._joined.decode(index))

    def iter_levels(self) -> Iterator[Level]:
        """Each level decoded in turn, holding one at a time."""
        for index in range(len(self.entries)):
            yield self.level(index)

    def levels(self, max_length: int = DEFAULT_MAX_LENGTH) -> List[Level]:
        """Every level decoded, in file order, as ``vlxinfo levels`` shows them.

        Each level may unpack to LEVEL_LIMIT bytes at most (FormatError beyond); all of them
        together to max_length (LimitError beyond), so that a small hostile file cannot fill the
        memory: a joined file of 300 levels of a few KiB is far below it. iter_levels() has no
        total limit.
        """
        levels: List[Level] = []
        total = 0
        for level in self.iter_levels():
            total += len(level.data)
            if total > max_length:
                raise LimitError(f"the levels unpack to more than {max_length} bytes (at level {level.number})",
                                 self.offsets[level.number - 1])
            levels.append(level)
        return levels

    def to_bytes(self) -> bytes:
        """The joined file byte for byte."""
        return self._data

    def __len__(self) -> int:
        return len(self.entries)

    def __repr__(self) -> str:
        return f"JoinedFile({len(self.entries)} levels, {len(self._data)} bytes)"
