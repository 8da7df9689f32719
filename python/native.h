// The extension module vlxtools._native: the core's operations on Python objects. Each operation
// reads its inputs as buffers (any bytes-like object, no copy), runs the core with the GIL released
// where the work grows with the input, and hands back bytes, str and tuples that the modules of
// the package (vlxtools/*.py) shape into their classes. A core error becomes the Python exception
// the package documents (RaiseError); nothing here prints or ends the process.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vlxcore.h"

namespace vlxpython {

namespace py = pybind11;

// The bytes of a bytes-like object, held for the object's lifetime (a bytearray cannot be resized
// meanwhile, so the view stays valid with the GIL released).
class BufferView {
public:
    explicit BufferView(py::handle object);
    BufferView(const BufferView&) = delete;
    BufferView& operator=(const BufferView&) = delete;
    ~BufferView();
    vlxcore::ByteView Bytes() const;

private:
    Py_buffer view_{};
};

py::bytes ToBytes(vlxcore::ByteView bytes);
// Names, titles and texts as str: UTF-8, with bytes that are not UTF-8 kept as lone surrogates
// (os.fsdecode's rule), so that encoding them back with "surrogateescape" gives the bytes again.
py::str ToText(std::string_view text);
// The bytes of a str (surrogateescape) or of a bytes-like object.
std::string FromText(py::handle text);

// (name, bytes-like) pairs, as build and merge take them: the names copied, the buffers held for
// as long as the views of them are used.
struct NamedBuffers {
    std::vector<std::string> names;
    std::vector<std::unique_ptr<BufferView>> views;
};
NamedBuffers ReadPairs(py::iterable pairs);

// Raises the Python exception for a core error: FormatError (at its offset), LimitError,
// ValueError for an argument or a result too large for its format, MemoryError, OSError.
[[noreturn]] void RaiseError(const vlxcore::Error& error);

template <class T>
T Take(vlxcore::Result<T>&& result) {
    if (!result.ok()) RaiseError(result.error());
    return std::move(result).value();
}

// Runs work with the GIL released and gives back what it returns.
template <class Work>
auto WithoutGil(Work&& work) {
    py::gil_scoped_release release;
    return work();
}

void AddCodec(py::module_& module);
void AddImage(py::module_& module);
void AddLevels(py::module_& module);

}  // namespace vlxpython
