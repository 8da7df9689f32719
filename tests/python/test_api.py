"""The package's interface as a script sees it: what each call takes and raises, the errors with
their offsets, files through OSError, the GIL released while the codec works, the help texts."""

from __future__ import annotations

import array
import doctest
import errno
import pydoc
import sys
import threading
import time
from pathlib import Path

import pytest

import vlxtools
from conftest import SOURCE
from vlxtools import FormatError, LimitError, apack, image, levels

LEVEL = (b"; First Steps\r\n#####\r\n#@$.#\r\n#####\r\n")


@pytest.mark.parametrize("data", [LEVEL, bytearray(LEVEL), memoryview(LEVEL), array.array("B", LEVEL)],
                         ids=["bytes", "bytearray", "memoryview", "array"])
def test_any_bytes_like_object_is_taken(data) -> None:
    stream = apack.compress(data)
    assert isinstance(stream, bytes) and apack.decompress(memoryview(stream)) == LEVEL
    assert image.Image.from_bytes(image.build([("A.LEV", data)]))["A.LEV"].data == LEVEL
    assert levels.carve(data).levels[0].title == "First Steps"


@pytest.mark.parametrize("call, error", [
    (lambda: apack.compress("text"), TypeError),
    (lambda: apack.compress(b"x", 0), ValueError),
    (lambda: apack.compress(b"x", 10), ValueError),
    (lambda: apack.compress(b"x", 1.5), TypeError),
    (lambda: apack.compress(memoryview(b"abcd")[::2]), BufferError),
    (lambda: apack.decompress(b"", -1), ValueError),
    (lambda: image.build([("/comment", b"")]), ValueError),
    (lambda: image.build([("", b"")]), ValueError),
    (lambda: image.build([("A" * 256, b"")]), ValueError),
    (lambda: image.build([("A\r\nB", b"")]), ValueError),
    (lambda: image.Image.from_bytes(b"", offset=-1), ValueError),
    (lambda: levels.merge({"A.TXT": b""}), ValueError),
    (lambda: levels.merge({"a.LEV": b"", "A.lev": b""}), ValueError),
    (lambda: levels.join([bytes(levels.MAX_ENTRY + 1)]), ValueError),
], ids=["str data", "level 0", "level 10", "float level", "strided view", "negative limit", "comment line",
        "empty line", "line over 255", "line end in a line", "negative offset", "name not *.LEV",
        "names that clash", "stream over 65535"])
def test_arguments_that_are_refused(call, error) -> None:
    with pytest.raises(error):
        call()


def test_format_errors_are_value_errors_with_the_offset() -> None:
    stream = apack.compress(LEVEL)
    with pytest.raises(FormatError) as cut:
        apack.decompress(stream[:-3])
    assert isinstance(cut.value, ValueError) and isinstance(cut.value.offset, int)
    assert 0 <= cut.value.offset <= len(stream) and str(cut.value)
    with pytest.raises(LimitError) as over:
        apack.decompress(stream, max_length=len(LEVEL) - 1)
    assert isinstance(over.value, FormatError)
    assert apack.decompress(stream, max_length=len(LEVEL)) == LEVEL
    with pytest.raises(FormatError) as joined:
        levels.JoinedFile.from_bytes(b"TSRL\x05\x00ab")
    assert joined.value.offset is not None and joined.value.offset >= 4
    with pytest.raises(FormatError) as header:
        image.Image.from_bytes(b"MFS\x00\x05\x00\x00\x00" + bytes(20))
    assert header.value.offset is not None


def test_files_that_cannot_be_read_raise_oserror(tmp_path: Path) -> None:
    with pytest.raises(FileNotFoundError) as missing:
        image.Image.from_file(tmp_path / "none.vlx")
    assert missing.value.errno == errno.ENOENT and missing.value.filename == str(tmp_path / "none.vlx")
    with pytest.raises(IsADirectoryError):
        levels.JoinedFile.from_file(tmp_path)
    with pytest.raises(OSError):
        image.build_list(tmp_path / "NONE.LST")


def test_build_list_takes_files_made_in_memory_in_place_of_files(tmp_path: Path) -> None:
    (tmp_path / "BUILD.LST").write_bytes(b"a.bin\r\nsub\\B.BIN\r\n")
    (tmp_path / "A.BIN").write_bytes(b"from disk")
    built = image.build_list(tmp_path / "BUILD.LST", tmp_path, files={"sub\\B.BIN": b"made here"})
    assert built == image.build([("a.bin", b"from disk"), ("sub\\B.BIN", b"made here")])


@pytest.mark.parametrize("call", [lambda data: apack.compress(data, 9), apack.decompress], ids=["compress", "decompress"])
def test_the_codec_releases_the_gil_while_it_works(call) -> None:
    # With a switch interval far longer than the work, a thread that holds the GIL keeps it until
    # it waits: this thread then gets no turn until the other is done. It gets turns (each
    # time.sleep(0) lets the GIL go and takes it again) only while the other works without it.
    text = (SOURCE / "README.md").read_bytes()
    data = apack.compress(text * 40, 1) if call is apack.decompress else text
    inside, done = threading.Event(), threading.Event()

    def work() -> None:
        inside.set()
        call(data)
        done.set()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(60)
    try:
        worker = threading.Thread(target=work)
        worker.start()
        inside.wait()
        turns = 0
        while not done.is_set():
            turns += 1
            time.sleep(0)
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert turns > 0


def test_entries_and_findings_read_as_a_script_expects() -> None:
    data = image.build([("art\\TILES.CHR", bytes(2048)), ("Intro.txt", b"Hello")])
    read = image.Image.from_bytes(data)
    assert [entry.name for entry in read] == ["INTRO.TXT", "TILES.CHR"] and len(read) == 2
    assert "TILES.CHR" in read and "NONE" not in read
    tiles = read["TILES.CHR"]
    assert (tiles.index, tiles.packed_name, tiles.stored_size, tiles.length, tiles.ambiguous) == \
        (2, b"TILES   .CHR", 2048, 2048, False)
    assert read.magic == "valid" and read.length == len(data) == 16384
    with pytest.raises(KeyError):
        read["NONE"]
    cut = image.Image.from_bytes(data[:5000])
    assert [finding.severity for finding in cut.check()] == ["problem"]
    assert "cut off" in str(cut.check()[0])


def test_help_shows_the_documentation() -> None:
    for thing, words in [(vlxtools, "FormatError"), (apack.compress, "apack -LEVEL"),
                         (apack.decompress, "max_length"), (image.build, "list_line"),
                         (image.Image, "from_bytes"), (levels.merge, "lvlmerge"), (levels.JoinedFile, "levels")]:
        assert words in pydoc.render_doc(thing, renderer=pydoc.plaintext), thing
    assert vlxtools.__version__.count(".") == 2


def test_the_package_carries_its_type_hints() -> None:
    package = Path(vlxtools.__file__).parent
    assert (package / "py.typed").is_file() and (package / "_native.pyi").is_file()
    assert apack.compress.__annotations__["return"] in (bytes, "bytes")


def test_the_examples_in_the_documentation_run() -> None:
    for module in (apack, image, levels):
        failed, tried = doctest.testmod(module)
        assert (failed, tried > 0) == (0, True), module.__name__
