"""Hostile input: truncated and crafted images, joined files and streams raise FormatError (and
nothing else), and a small stream that would unpack past the limit raises LimitError with memory
held within the limit, under an address-space limit in a child process."""

from __future__ import annotations

import random
import struct
import subprocess
import sys
import textwrap

import pytest

from vlxtools import FormatError, LimitError, apack, image, levels

LEVEL = b"; Hall\r\n" + b"#" * 20 + b"\r\n" + (b"#" + b"." * 18 + b"#\r\n") * 10 + b"#" * 20 + b"\r\n"


def _image() -> bytes:
    return image.build([("A.BIN", bytes(300)), ("B.BIN", bytes(range(256)) * 70), ("C.TXT", b"text")])


def test_every_cut_of_an_image_header_and_directory_is_a_format_error() -> None:
    data = _image()
    directory_end = 8 + 3 * 18
    for cut in range(directory_end):
        with pytest.raises(FormatError) as error:
            image.Image.from_bytes(data[:cut])
        assert error.value.offset is not None and 0 <= error.value.offset <= directory_end, cut
    # Every entry pointing at one run: each after the first overlaps, and check() names it.
    same = bytearray(data)
    for index in range(3):
        same[8 + index * 18 + 12:8 + index * 18 + 16] = struct.pack("<I", 64)
    crafted = image.Image.from_bytes(same)
    assert sum(entry.overlaps for entry in crafted.entries) == 2 and crafted.check() != []
    # Cut in the data: readable, and check() names it.
    assert image.Image.from_bytes(data[:directory_end + 10]).check() != []


@pytest.mark.parametrize("count", [0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 1000000])
def test_a_count_past_the_input_is_a_format_error(count: int) -> None:
    data = b"MFS\x00" + struct.pack("<I", count) + bytes(18 * 4)
    with pytest.raises(FormatError):
        image.Image.from_bytes(data)


def test_crafted_directories_read_without_failing() -> None:
    rng = random.Random(28)
    for _ in range(300):
        count = rng.randint(1, 6)
        body = bytes(rng.getrandbits(8) for _ in range(18 * count + rng.randint(0, 400)))
        data = b"MFS\x00" + struct.pack("<I", count) + body
        read = image.Image.from_bytes(data)
        for entry in read.entries:
            assert len(entry.data) <= len(data)
        read.check()
        read.to_bytes()


def test_every_cut_of_a_joined_file_is_a_format_error() -> None:
    joined = levels.merge({"A.LEV": LEVEL, "B.LEV": LEVEL[::-1]})
    for cut in range(len(joined)):
        with pytest.raises(FormatError):
            levels.JoinedFile.from_bytes(joined[:cut])
    for crafted in [b"TSRX\x00\x00\x00\x00", b"TSRL\xff\xff" + bytes(10), b"TSRL\x03\x00ab"]:
        with pytest.raises(FormatError):
            levels.JoinedFile.from_bytes(crafted)


def test_every_cut_of_a_stream_is_a_format_error() -> None:
    stream = apack.compress(LEVEL * 3)
    for cut in range(len(stream)):
        with pytest.raises(FormatError):
            apack.decompress(stream[:cut] if cut else b"\x00")


def test_random_streams_give_bytes_or_a_format_error() -> None:
    rng = random.Random(6)
    for _ in range(2000):
        stream = bytes(rng.getrandbits(8) for _ in range(rng.randint(1, 64)))
        try:
            assert len(apack.decompress(stream, max_length=1 << 16)) <= 1 << 16
        except FormatError:
            pass


def test_a_joined_file_of_a_broken_stream_reads_and_fails_at_the_level() -> None:
    joined = levels.join([apack.compress(LEVEL), b"\xff\xff\xff", apack.compress(LEVEL)])
    read = levels.JoinedFile.from_bytes(joined)
    assert read.level(0).data == LEVEL
    with pytest.raises(FormatError) as error:
        read.levels()
    assert error.value.offset is not None and error.value.offset >= 4 + 2 + len(read.entries[0])


# A child with an address-space limit runs one hostile call: it must end with the expected error,
# never MemoryError or a crash.
BOUNDED = textwrap.dedent("""
    import resource, sys
    from vlxtools import apack, levels, FormatError, LimitError
    stream = bytes.fromhex(sys.argv[1])
    kind, limit = sys.argv[2], int(sys.argv[3])
    with open("/proc/self/status") as status:
        used = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
    resource.setrlimit(resource.RLIMIT_AS, (used + limit, used + limit))
    try:
        if kind == "stream":
            apack.decompress(stream)
        else:
            levels.JoinedFile.from_bytes(levels.join([stream] * 4000)).levels(max_length=4 << 20)
    except LimitError:
        print("LimitError")
    except FormatError as error:
        print("FormatError", error)
""")


def _bounded(stream: bytes, kind: str, limit: int) -> str:
    done = subprocess.run([sys.executable, "-c", BOUNDED, stream.hex(), kind, str(limit)], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


def test_a_small_stream_past_the_default_limit_raises_within_bounded_memory() -> None:
    bomb = apack.compress(bytes(apack.DEFAULT_MAX_LENGTH + 1), 1)
    assert len(bomb) < apack.DEFAULT_MAX_LENGTH // 1000
    with pytest.raises(LimitError):
        apack.decompress(bomb, max_length=1 << 20)
    # The limit itself and the stream, with room for the interpreter's own allocations.
    assert _bounded(bomb, "stream", apack.DEFAULT_MAX_LENGTH + (96 << 20)) == "LimitError"


def test_levels_of_many_small_bombs_stop_at_the_total_limit() -> None:
    # Each entry of a few bytes unpacks to the longest level a joined file may hold; four thousand
    # of them would be 19 MiB, and a file of 64 MiB of them 45 GB.
    bomb = apack.compress(b"#" * (levels.LEVEL_LIMIT - 16), 9)
    assert len(bomb) < 40
    assert _bounded(bomb, "levels", 48 << 20) == "LimitError"
