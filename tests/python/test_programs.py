"""The package against the programs, byte for byte: images vlxbuild builds (the example data, and
generated files at every size class and bank edge), their findings against ``vlxinfo check``, the
level files lvlcarve writes (the example pack and generated packs), the joined files lvlmerge
writes with the compressor at levels 1, 6 and 9, every level's stream against ``apack -N``, and
the levels ``vlxinfo levels`` reads back."""

from __future__ import annotations

import json
import subprocess
import warnings
from pathlib import Path

import pytest

from conftest import EXAMPLES, copy_examples, make_pack, program, run, tree
from vlxtools import apack, image, levels

LEVELS = (1, 6, 9)
BANK = 16384


def _sized(size: int, seed: int) -> bytes:
    return bytes((seed * 131 + i * 7 + (i >> 8)) & 0xFF for i in range(size))


# Each case a list of (list line, size): the size classes of the stored size (below and above
# 65536) and the bank edges (a file that ends a bank exactly, one a byte past that moves to the
# next bank, one larger than a bank), names with folders, in lower case, of 8.3 and longer, twice.
IMAGE_CASES = {
    "no files": [],
    "one empty file": [("EMPTY.BIN", 0)],
    "size classes": [(f"S{size}.BIN", size) for size in (1, 15, 16, 17, 255, 256, 4095, 4096, 4097)],
    "stored size modulo 65536": [("A.BIN", 65535), ("B.BIN", 65536), ("C.BIN", 65537), ("D.BIN", 131072 + 5)],
    "ends bank 0 exactly": [("FILL.BIN", BANK - 32)],
    "a byte past bank 0 moves to bank 1": [("FILL.BIN", BANK - 32 + 1)],
    "second file at the bank edge": [("A.BIN", 100), ("B.BIN", BANK - 160), ("C.BIN", 1), ("D.BIN", BANK)],
    "larger than a bank": [("BIG.BIN", 3 * BANK + 7), ("SMALL.TXT", 3)],
    "folders and letter case": [("art\\tiles.chr", 2048), ("text/Intro.Txt", 56), ("x\\y\\LONGERNAME.DATA", 10)],
    "one name twice": [("a\\SAME.BIN", 5), ("b\\SAME.BIN", 7)],
}


def _lay_out(work: Path, files: list[tuple[str, int]]) -> list[tuple[str, bytes]]:
    pairs = []
    for seed, (line, size) in enumerate(files):
        data = _sized(size, seed)
        path = work / line.replace("\\", "/")
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        pairs.append((line, data))
    (work / "BUILD.LST").write_bytes(b"".join(line.encode() + b"\r\n" for line, _ in files))
    return pairs


@pytest.mark.parametrize("case", IMAGE_CASES, ids=list(IMAGE_CASES))
def test_build_gives_the_image_vlxbuild_writes(case: str, tmp_path: Path) -> None:
    pairs = _lay_out(tmp_path, IMAGE_CASES[case])
    run("vlxbuild", "BUILD.LST", "OUT.VLX", cwd=tmp_path)
    expected = (tmp_path / "OUT.VLX").read_bytes()
    assert image.build(pairs) == expected
    assert image.build_list("BUILD.LST", tmp_path) == expected
    read = image.Image.from_bytes(expected)
    assert read.to_bytes() == expected
    assert sorted(entry.data for entry in read.entries) == sorted(data for _, data in pairs)
    _assert_check_as_vlxinfo(tmp_path, "OUT.VLX", read)
    listed = json.loads(run("vlxinfo", "list", "OUT.VLX", "--json", cwd=tmp_path))
    assert [(e.index, e.name, e.offset, e.stored_size, e.length, e.ambiguous) for e in read.entries] == \
        [(e["index"], e["name"], e["offset"], e["storedSize"], e["length"], e["lengthAmbiguous"]) for e in listed["files"]]


def test_the_example_data_builds_as_vlxbuild_builds_it(tmp_path: Path) -> None:
    copy_examples(tmp_path)
    run("vlxbuild", "BUILD.LST", "DATA.VLX", cwd=tmp_path)
    expected = (tmp_path / "DATA.VLX").read_bytes()
    assert image.build_list(tmp_path / "BUILD.LST", tmp_path) == expected
    # Relative to the directory given, as vlxbuild run there.
    assert image.build_list("BUILD.LST", directory=tmp_path) == expected


def test_missing_files_are_skipped_as_vlxbuild_skips_them(tmp_path: Path) -> None:
    copy_examples(tmp_path)
    (tmp_path / "BUILD.LST").write_bytes((EXAMPLES / "data/BUILD.LST").read_bytes() + b"art\\GONE.BIN\r\nart\r\n")
    console = run("vlxbuild", "BUILD.LST", "DATA.VLX", cwd=tmp_path)
    # The joined levels are not there before the demo makes them.
    assert console.count(b"Error: File not found") == 3
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        built = image.build_list("BUILD.LST", tmp_path)
    assert built == (tmp_path / "DATA.VLX").read_bytes()
    assert [(w.category, w.message.line) for w in caught] == [(image.MissingFileWarning, line) for line in
                                                              ("levels\\LEVELS.TSR", "art\\GONE.BIN", "art")]


@pytest.mark.parametrize("cut", ["whole", "cut in the data", "magic zeroed", "cut in the directory end"])
def test_check_gives_the_findings_of_vlxinfo_check(cut: str, tmp_path: Path) -> None:
    pairs = _lay_out(tmp_path, IMAGE_CASES["second file at the bank edge"])
    data = bytearray(image.build(pairs))
    if cut == "cut in the data":
        data = data[:BANK + 100]
    elif cut == "magic zeroed":
        data[:4] = bytes(4)
    elif cut == "cut in the directory end":
        data = data[:8 + 4 * 18 + 100]
    (tmp_path / "IMG.VLX").write_bytes(bytes(data))
    _assert_check_as_vlxinfo(tmp_path, "IMG.VLX", image.Image.from_bytes(data))


def _assert_check_as_vlxinfo(work: Path, name: str, read: image.Image) -> None:
    """vlxinfo prints each finding after the file's name, then its verdict; it ends 0 when every
    finding is a warning."""
    done = subprocess.run([str(program("vlxinfo")), "check", name], cwd=work, capture_output=True)
    lines = done.stdout.decode().splitlines()
    findings = read.check()
    assert [f"{name}: {finding}" for finding in findings] == lines[:-1]
    assert (done.returncode == 0) == all(finding.severity == "warning" for finding in findings)


def test_an_image_inside_the_game_binary_reads_back_as_the_image(tmp_path: Path) -> None:
    copy_examples(tmp_path)
    run("vlxbuild", "BUILD.LST", "DATA.VLX", cwd=tmp_path)
    (tmp_path / "GAME.BIN").write_bytes((EXAMPLES / "GAME.BIN").read_bytes())
    run("vlxpatch", "GAME.BIN", "$2000", "DATA.VLX", cwd=tmp_path)
    game = (tmp_path / "GAME.BIN").read_bytes()
    data = (tmp_path / "DATA.VLX").read_bytes()
    inside = image.Image.from_file(tmp_path / "GAME.BIN", offset=0x2000)
    assert inside.to_bytes() == data
    assert image.patch((EXAMPLES / "GAME.BIN").read_bytes(), 0x2000, data) == game
    listed = json.loads(run("vlxinfo", "list", "GAME.BIN", "--offset", "$2000", "--json", cwd=tmp_path))
    assert [(e.index, e.name, e.offset, e.stored_size, e.length, e.ambiguous) for e in inside.entries] == \
        [(e["index"], e["name"], e["offset"], e["storedSize"], e["length"], e["lengthAmbiguous"]) for e in listed["files"]]


PACKS = {
    "the example pack": lambda: (EXAMPLES / "levels.txt").read_bytes(),
    "a generated pack of 300 levels": lambda: make_pack(300, 2718),
    "another seed, 260 levels": lambda: make_pack(260, 5),
}


@pytest.fixture(scope="module", params=list(PACKS), ids=list(PACKS))
def carved_pack(request: pytest.FixtureRequest, tmp_path_factory: pytest.TempPathFactory) -> tuple[Path, levels.CarvedPack, bytes]:
    work = tmp_path_factory.mktemp("pack")
    pack = PACKS[request.param]()
    (work / "PACK.TXT").write_bytes(pack)
    console = run("lvlcarve", "PACK.TXT", cwd=work)
    (work / "PACK.TXT").unlink()
    return work, levels.carve(pack), console


def test_carve_gives_the_level_files_lvlcarve_writes(carved_pack) -> None:
    work, carved, console = carved_pack
    assert {level.name: level.data for level in carved.levels} == tree(work)
    assert [f"Level {number} is too big" for number in carved.too_big] == console.decode().splitlines()
    assert [level.number for level in carved.levels] == sorted(level.number for level in carved.levels)


@pytest.mark.parametrize("level", LEVELS)
def test_merge_gives_the_joined_file_lvlmerge_writes(carved_pack, level: int, tmp_path: Path) -> None:
    work, carved, _ = carved_pack
    for name, data in tree(work).items():
        (tmp_path / name.upper()).write_bytes(data)
    compressor = tmp_path / "APACK.EXE"
    compressor.write_text(f"#!/bin/sh\nexec '{program('apack')}' -{level} \"$@\"\n")
    compressor.chmod(0o755)
    run("lvlmerge", "LEVELS.TSR", cwd=tmp_path)
    joined = (tmp_path / "LEVELS.TSR").read_bytes()
    assert levels.merge(carved.levels, level) == joined
    # The same from (name, bytes) pairs in another order and other letter case.
    assert levels.merge([(level_file.name.upper(), level_file.data) for level_file in reversed(carved.levels)], level) == joined
    streams = [(tmp_path / (Path(name).stem.upper() + ".APK")).read_bytes() for name in sorted(tree(work))]
    assert levels.join(streams) == joined
    read = levels.JoinedFile.from_bytes(joined)
    assert read.entries == streams
    assert [lv.data for lv in read.levels()] == [lf.data for lf in carved.levels]
    assert read.to_bytes() == joined


@pytest.mark.parametrize("level", LEVELS)
def test_compress_gives_the_stream_of_apack_at_each_level(carved_pack, level: int, tmp_path: Path) -> None:
    _, carved, _ = carved_pack
    for level_file in carved.levels:
        expected = run("apack", f"-{level}", "-c", "-", stdin=level_file.data, cwd=tmp_path)
        assert apack.compress(level_file.data, level) == expected, level_file.name
        assert apack.decompress(expected) == level_file.data


@pytest.mark.parametrize("level", LEVELS)
@pytest.mark.parametrize("name", ["README.md", "examples/GAME.BIN", "examples/data/art/TILES.CHR"])
def test_compress_larger_inputs_as_apack(name: str, level: int, tmp_path: Path) -> None:
    data = (EXAMPLES.parent / name).read_bytes()
    expected = run("apack", f"-{level}", "-c", "-", stdin=data, cwd=tmp_path)
    assert apack.compress(data, level) == expected
    assert apack.decompress(expected) == data


def test_levels_read_back_as_vlxinfo_levels_shows_them(carved_pack, tmp_path: Path) -> None:
    _, carved, _ = carved_pack
    (tmp_path / "LEVELS.TSR").write_bytes(levels.merge(carved.levels))
    shown = json.loads(run("vlxinfo", "levels", "LEVELS.TSR", "--json", cwd=tmp_path))["levels"]
    read = levels.JoinedFile.from_file(tmp_path / "LEVELS.TSR")
    assert [(lv.number, lv.title, lv.rows, lv.columns, len(lv.data)) for lv in read.levels()] == \
        [(s["index"], s.get("title"), s["rows"], s["columns"], s["unpackedSize"]) for s in shown]
    assert read.offsets == [s["at"] for s in shown]
    assert [lv.title for lv in read.levels()] == [lf.title for lf in carved.levels]
