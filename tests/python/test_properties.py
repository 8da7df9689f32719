"""Round trips over generated input: compress then decompress gives the bytes back at every level;
an image built then read gives every file back, and to_bytes the image; a joined file read then
written gives its bytes; a carved pack's level files merge and decode to themselves."""

from __future__ import annotations

from hypothesis import HealthCheck, given, settings, strategies as st

from vlxtools import apack, image, levels

# Few symbols make matches of every kind (runs, repeats, far offsets); any byte covers the literals.
symbols = st.binary(max_size=3000) | st.lists(st.sampled_from(b"#.$@ \r\n"), max_size=4000).map(bytes)
names = st.from_regex(r"[A-Z0-9_]{1,8}(\.[A-Z0-9]{1,3})?", fullmatch=True)
folders = st.sampled_from(["", "art\\", "text/", "a\\b\\"])
files = st.lists(st.tuples(st.builds(lambda folder, name: folder + name, folders, names),
                           st.binary(max_size=20000) | st.integers(0, 40000).map(bytes)), max_size=12)

config = settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.too_slow])


@config
@given(symbols, st.sampled_from([1, 3, 6, 9]))
def test_compress_then_decompress_gives_the_bytes(data: bytes, level: int) -> None:
    stream = apack.compress(data, level)
    assert len(stream) <= apack.compress_bound(len(data))
    assert apack.decompress(stream, max_length=len(data)) == data


@config
@given(files)
def test_build_then_read_gives_every_file(pairs: list[tuple[str, bytes]]) -> None:
    built = image.build(pairs)
    read = image.Image.from_bytes(built)
    assert read.to_bytes() == built and len(built) % 16384 == 0
    assert sorted(entry.data for entry in read.entries) == sorted(data for _, data in pairs)
    assert all(entry.length == len(entry.data) and not entry.ambiguous for entry in read.entries)
    # Clean but for what the game cannot find: names with "/" and names given twice.
    assert all(
        finding.text.endswith("a game finds only the first") or 'the name holds "/"' in finding.text
        for finding in read.check()
    )


@config
@given(st.binary(max_size=600), st.integers(0, 64))
def test_read_then_to_bytes_gives_the_image_inside_a_binary(prefix: bytes, size: int) -> None:
    built = image.build([("A.BIN", bytes(range(256)) * size), ("B.BIN", prefix)])
    binary = prefix + built
    assert image.Image.from_bytes(binary, offset=len(prefix)).to_bytes() == built


@config
@given(st.lists(st.lists(st.text("#.$@ ", min_size=1, max_size=20), min_size=1, max_size=20), max_size=15))
def test_carved_levels_merge_and_decode_to_themselves(drawn: list[list[str]]) -> None:
    pack = "".join(f"; Level {i}\r\n" + "".join(row + "#\r\n" for row in rows) + "\r\n"
                   for i, rows in enumerate(drawn)).encode()
    carved = levels.carve(pack)
    assert len(carved.levels) + len(carved.too_big) == len(drawn)
    joined = levels.merge(carved.levels)
    read = levels.JoinedFile.from_bytes(joined)
    assert read.to_bytes() == joined
    assert [level.data for level in read.levels()] == [level.data for level in carved.levels]
    assert levels.join(read.entries) == joined
