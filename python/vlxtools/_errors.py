"""The exceptions of vlxtools."""

from __future__ import annotations

from typing import Optional


class FormatError(ValueError):
    """Bytes that are not what they should be: a stream, an image or a joined file.

    ``offset`` is where in the input the fault lies (a byte offset from the input's start), or
    None when the fault has no single place. ``str(error)`` names what is wrong and where.
    """

    def __init__(self, message: str, offset: Optional[int] = None) -> None:
        super().__init__(message, offset)
        self.message = message
        self.offset = offset

    def __str__(self) -> str:
        return self.message


class LimitError(FormatError):
    """A stream that would decompress to more bytes than the limit the caller gave.

    A FormatError too, so that code that refuses bad input catches both.
    """
