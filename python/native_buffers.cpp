// Buffers in, bytes and str out.
#include "native.h"

namespace vlxpython {

// When this throws, the destructor does not run, so a release always pairs with a successful
// request.
BufferView::BufferView(py::handle object) {
    // PyBUF_SIMPLE asks for contiguous bytes: a str is refused with TypeError, a strided
    // memoryview with BufferError, as zlib and hashlib refuse them.
    if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
}

// Releasing touches Python objects, so a view must be destroyed with the GIL held.
BufferView::~BufferView() { PyBuffer_Release(&view_); }

vlxcore::ByteView BufferView::Bytes() const {
    return {static_cast<const std::uint8_t*>(view_.buf), static_cast<std::size_t>(view_.len)};
}

// Copies the bytes, so the result outlives the view.
py::bytes ToBytes(vlxcore::ByteView bytes) {
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

py::str ToText(std::string_view text) {
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
    if (decoded == nullptr) throw py::error_already_set();
    // The decoder returned a new reference; stealing takes it over, where borrowing would leak it.
    return py::reinterpret_steal<py::str>(decoded);
}

std::string FromText(py::handle text) {
    if (PyUnicode_Check(text.ptr())) {
        PyObject* encoded = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
        if (encoded == nullptr) throw py::error_already_set();
        py::bytes bytes = py::reinterpret_steal<py::bytes>(encoded);
        return std::string(bytes);
    }
    // The view lasts only for this call, so the string is a copy.
    BufferView view(text);
    vlxcore::ByteView bytes = view.Bytes();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Name i belongs to view i. If a later pair throws, the buffers already collected are released.
NamedBuffers ReadPairs(py::iterable pairs) {
    NamedBuffers read;
    for (py::handle pair : pairs) {
        py::tuple item = py::reinterpret_borrow<py::tuple>(pair);
        read.names.push_back(FromText(item[0]));
        // A BufferView can be neither copied nor moved, so the pointer lets the vector grow.
        read.views.push_back(std::make_unique<BufferView>(item[1]));
    }
    return read;
}

}  // namespace vlxpython
