// Core errors as the package's exceptions. FormatError and LimitError are classes of the package
// (vlxtools/_errors.py), so that their documentation and attributes live beside the rest.
#include "native.h"

namespace vlxpython {

void RaiseError(const vlxcore::Error& error) {
    using vlxcore::ErrorCode;
    py::object offset = error.offset >= 0 ? py::object(py::int_(error.offset)) : py::object(py::none());
    py::object type;
    py::tuple arguments = py::make_tuple(ToText(error.message));
    switch (error.code) {
    case ErrorCode::Format:
        type = py::module_::import("vlxtools._errors").attr("FormatError");
        arguments = py::make_tuple(ToText(error.message), offset);
        break;
    case ErrorCode::Limit:
        type = py::module_::import("vlxtools._errors").attr("LimitError");
        arguments = py::make_tuple(ToText(error.message), offset);
        break;
    case ErrorCode::Argument:
    case ErrorCode::TooLarge:
        type = py::reinterpret_borrow<py::object>(PyExc_ValueError);
        break;
    case ErrorCode::Memory:
        throw std::bad_alloc();
    case ErrorCode::File:
        type = py::reinterpret_borrow<py::object>(PyExc_OSError);
        break;
    default:
        type = py::reinterpret_borrow<py::object>(PyExc_RuntimeError);
        break;
    }
    PyErr_SetObject(type.ptr(), type(*arguments).ptr());
    throw py::error_already_set();
}

}  // namespace vlxpython
