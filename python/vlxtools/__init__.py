"""vlxtools: images, level files and the level codec of the Tessarel data tools, in memory.

The modules give byte for byte what the programs write:

- ``vlxtools.apack``: compress and decompress level streams (``apack -LEVEL``, ``apack -d``);
- ``vlxtools.image``: build an image (vlxbuild), read one and its entries, check it
  (``vlxinfo check``);
- ``vlxtools.levels``: carve a level pack (lvlcarve), join and merge level files (lvlmerge), read
  a joined file and decode its levels (``vlxinfo levels``).

Bytes that are not what they should be raise ``vlxtools.FormatError`` (a ValueError) with the
offset of the fault; files that cannot be read raise OSError.
"""

from __future__ import annotations

from . import _native, apack, image, levels
from ._errors import FormatError, LimitError

__all__ = ["apack", "image", "levels", "FormatError", "LimitError", "__version__"]

#: The version of the library, the programs' version.
__version__: str = _native.version
