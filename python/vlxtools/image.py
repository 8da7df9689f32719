"""VLX images: build one as vlxbuild does, read one as vlxinfo does, check it as ``vlxinfo check``.

An image is the magic ``MFS\\0``, the entry count, a directory of 18-byte entries (packed name,
offset, size modulo 65536) and every file's bytes in 16 KiB banks. ``build`` gives exactly the
bytes vlxbuild writes; ``Image`` reads any image, also one inside a game binary at an offset,
and gives every entry's bytes with the length the layout gives it.
"""

from __future__ import annotations

import os
import warnings
from typing import Iterable, Iterator, List, Mapping, Optional, Tuple

from . import _native
from ._errors import FormatError
from ._types import BytesLike, NameLike, PathLike, read_file

__all__ = ["build", "build_list", "patch", "Image", "Entry", "Finding", "MissingFileWarning", "FormatError"]

_MAGIC = {0: "valid", 1: "zero", 2: "other"}


class MissingFileWarning(UserWarning):
    """A build list line whose file vlxbuild does not find (its ``Error: File not found``).

    The build goes on without the file, as vlxbuild's does; ``line`` is the list line. Turn it into
    an error with ``warnings.simplefilter("error", MissingFileWarning)``.
    """

    def __init__(self, line: str) -> None:
        super().__init__(f"File not found: {line}")
        self.line = line


def build(files: Iterable[Tuple[NameLike, BytesLike]]) -> bytes:
    """The image vlxbuild writes for a build list of these lines naming files of these contents.

    files is an iterable of ``(list_line, data)`` pairs in list order: list_line as it would stand
    in the build list (``"art\\\\TILES.CHR"``: the stored name is made from it as vlxbuild makes it),
    data any bytes-like object. ValueError for a line vlxbuild would not take as a file (empty,
    a comment line starting with ``/``, longer than 255 characters, holding a line end or Ctrl-Z)
    and for files that do not fit in an image below 2 GiB.

    >>> data = build([("TILES.CHR", bytes(100)), ("text\\\\INTRO.TXT", b"Hello")])
    >>> [entry.name for entry in Image.from_bytes(data).entries]
    ['INTRO.TXT', 'TILES.CHR']
    """
    pairs = [(os.fsencode(line), data) for line, data in files]
    return _native.build_image(pairs)


def build_list(list_path: PathLike, directory: Optional[PathLike] = None,
               files: Optional[Mapping[str, BytesLike]] = None) -> bytes:
    """The image vlxbuild writes when run in directory (the current one by default) on this list.

    list_path and the list's lines are taken relative to directory, as vlxbuild takes them
    relative to the directory it runs in (``\\`` and ``/`` both separate, names are found ignoring
    letter case). A line whose file is missing, or is no regular file, is skipped as vlxbuild
    skips it, with a MissingFileWarning naming the line. files maps list lines, exactly as they
    stand in the list, to bytes made in memory that take the place of the files they name (the
    joined levels of a pipeline, say). OSError when the list or a file it names cannot be read.
    """
    made = {os.fsencode(line): data for line, data in (files or {}).items()}
    image, missing = _native.build_image_list(os.fsencode(list_path),
                                              b"" if directory is None else os.fsencode(directory), made)
    for line in missing:
        warnings.warn(MissingFileWarning(line), stacklevel=2)
    return image


def patch(binary: BytesLike, offset: int, data: BytesLike) -> bytes:
    """What vlxpatch makes of binary: data written over it at offset, zero bytes first appended up
    to the offset when the binary is shorter, the binary grown where data runs past its end and
    never made shorter.

    >>> patch(b"ABCDEFGH", 2, b"xy"), patch(b"AB", 4, b"xy")
    (b'ABxyEFGH', b'AB\\x00\\x00xy')
    """
    offset = _offset(offset)
    patched = bytearray(binary)
    if len(patched) < offset:
        patched.extend(bytes(offset - len(patched)))
    view = memoryview(data).cast("B")
    patched[offset:offset + view.nbytes] = view
    return bytes(patched)


class Entry:
    """One file of an image: its directory entry and its bytes.

    ``name`` is the stored name without its filling spaces (``"TILES.CHR"``), ``packed_name`` the
    12 bytes as stored, ``offset`` where its bytes start (from the image's start), ``stored_size``
    the size as stored (the length modulo 65536), ``length`` the length the layout gives (None
    when no length fits), ``ambiguous`` True when more than one length fits (length is then the
    shortest), ``overlaps`` True when its bytes begin inside those of an entry before it in offset
    order (check() names it), ``index`` its place in the directory from 1, and ``data`` its bytes.
    """

    __slots__ = ("index", "name", "packed_name", "offset", "stored_size", "length", "ambiguous", "overlaps",
                 "_source", "_start", "_size")

    def __init__(self, source: bytes, fields: tuple) -> None:
        (self.index, self.name, self.packed_name, self.offset, self.stored_size, length,
         self.ambiguous, self.overlaps, self._start, self._size) = fields
        self.length: Optional[int] = None if length < 0 else length
        self._source = source

    @property
    def data(self) -> bytes:
        """The entry's bytes, as vlxinfo extract takes them: length bytes from its offset (stored_size
        bytes when no length fits), cut at the input's end; b"" for an offset outside the input."""
        return self._source[self._start:self._start + self._size]

    def __repr__(self) -> str:
        return (f"Entry(index={self.index}, name={self.name!r}, offset={self.offset}, "
                f"stored_size={self.stored_size}, length={self.length})")


class Finding:
    """One line of ``vlxinfo check``: ``severity`` is "problem" or "warning", ``text`` the line as
    vlxinfo prints it after the file's name (``str(finding)`` adds ``warning: `` to a warning), and
    ``count`` more than 1 for a line that stands for the rest of a kind."""

    __slots__ = ("severity", "text", "count")

    def __init__(self, severity: str, text: str, count: int) -> None:
        self.severity = severity
        self.text = text
        self.count = count

    def __str__(self) -> str:
        return f"warning: {self.text}" if self.severity == "warning" else self.text

    def __repr__(self) -> str:
        return f"Finding({self.severity!r}, {self.text!r}, count={self.count})"

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Finding):
            return NotImplemented
        return (self.severity, self.text, self.count) == (other.severity, other.text, other.count)


class Image:
    """An image read from bytes, as vlxinfo reads it: the header, the directory and each entry.

    Reading raises FormatError (with the offset) when the header or the directory is not there
    whole; a magic other than ``MFS\\0`` is no error here (``magic`` tells, ``check()`` names it).
    """

    def __init__(self, source: bytes, offset: int) -> None:
        magic, length, entries = _native.read_image(source, offset)
        self._source = source
        #: Where the image starts in the bytes it was read from.
        self.offset = offset
        #: "valid" for ``MFS\\0``, "zero" for four zero bytes (a build that was cut off), else "other".
        self.magic: str = _MAGIC[magic]
        #: The image's length by the layout.
        self.length: int = length
        #: The entries in directory order.
        self.entries: List[Entry] = [Entry(source, fields) for fields in entries]

    @classmethod
    def from_bytes(cls, data: BytesLike, offset: int = 0) -> "Image":
        """Read the image at offset in data (an image inside a game binary when offset > 0)."""
        return cls(bytes(data), _offset(offset))

    @classmethod
    def from_file(cls, path: PathLike, offset: int = 0) -> "Image":
        """Read the image at offset in the file at path; OSError when the file cannot be read."""
        return cls(read_file(path), _offset(offset))

    def to_bytes(self) -> bytes:
        """The image byte for byte: from its start, as long as the layout makes it (for a file that
        holds an image alone, the whole file)."""
        return self._source[self.offset:self.offset + self.length]

    def check(self) -> List[Finding]:
        """The findings of ``vlxinfo check`` for this image; an empty list for a sound one."""
        return [Finding("warning" if warning else "problem", text, count)
                for warning, text, count in _native.check_image(self._source, self.offset)]

    def __len__(self) -> int:
        return len(self.entries)

    def __iter__(self) -> Iterator[Entry]:
        return iter(self.entries)

    def __getitem__(self, name: str) -> Entry:
        """The first entry of this stored name (``image["TILES.CHR"]``); KeyError when there is none."""
        for entry in self.entries:
            if entry.name == name:
                return entry
        raise KeyError(name)

    def __contains__(self, name: object) -> bool:
        return any(entry.name == name for entry in self.entries)

    def __repr__(self) -> str:
        return f"Image({len(self.entries)} entries, {self.length} bytes, magic {self.magic!r})"


def _offset(offset: int) -> int:
    if isinstance(offset, bool) or not isinstance(offset, int) or offset < 0:
        raise ValueError(f"offset must be an int of 0 or more, not {offset!r}")
    return offset
