// Level files: carve a pack, join and merge, read a joined file and decode its levels.
#include "native.h"

namespace vlxpython {
namespace {

// (levels, too big): each level (number, name, title, rows, bytes).
py::tuple CarveLevelPack(py::handle pack) {
    BufferView input(pack);
    vlxcore::CarvedPack carved = WithoutGil([&] { return vlxcore::CarveLevelPack(input.Bytes()); });
    py::list levels;
    for (const vlxcore::LevelFile& level : carved.levels) {
        levels.append(py::make_tuple(level.number, ToText(level.name), ToText(level.title), level.rows, ToBytes(level.bytes)));
    }
    py::list tooBig;
    for (std::int64_t number : carved.tooBig) tooBig.append(number);
    return py::make_tuple(levels, tooBig);
}

py::bytes JoinLevels(py::iterable compressed) {
    std::vector<std::unique_ptr<BufferView>> views;
    for (py::handle item : compressed) views.push_back(std::make_unique<BufferView>(item));
    std::vector<vlxcore::ByteView> spans;
    spans.reserve(views.size());
    for (const auto& view : views) spans.push_back(view->Bytes());
    return ToBytes(Take(WithoutGil([&] { return vlxcore::JoinLevels(spans); })));
}

py::bytes MergeLevels(py::iterable levelFiles, int level) {
    NamedBuffers read = ReadPairs(levelFiles);
    std::vector<vlxcore::NamedFile> files;
    files.reserve(read.names.size());
    for (std::size_t i = 0; i < read.names.size(); ++i) files.push_back({read.names[i], read.views[i]->Bytes()});
    return ToBytes(Take(WithoutGil([&] { return vlxcore::MergeLevels(files, level); })));
}

// A joined file read once; its entries as bytes and each level decoded on request, so that memory
// holds one decoded level at a time however many the file has.
vlxcore::JoinedFile ReadJoinedFile(py::handle data) {
    BufferView input(data);
    return Take(WithoutGil([&] { return vlxcore::ReadJoinedFile(input.Bytes()); }));
}

py::list JoinedEntries(const vlxcore::JoinedFile& joined) {
    py::list entries;
    for (const vlxcore::JoinedEntry& entry : joined.entries) entries.append(ToBytes(joined.Data(entry)));
    return entries;
}

py::list JoinedPlaces(const vlxcore::JoinedFile& joined) {
    py::list places;
    for (const vlxcore::JoinedEntry& entry : joined.entries) places.append(entry.at);
    return places;
}

// The index-th entry (from 0) decoded: (number, title or None, rows, columns, bytes).
py::tuple DecodeLevel(const vlxcore::JoinedFile& joined, std::size_t index) {
    if (index >= joined.entries.size()) throw py::index_error("no level " + std::to_string(index));
    vlxcore::DecodedLevel level = Take(WithoutGil([&] { return vlxcore::DecodeLevel(joined, joined.entries[index]); }));
    py::object title = level.hasTitle ? py::object(ToText(level.title)) : py::object(py::none());
    return py::make_tuple(level.number, title, level.rows, level.columns, ToBytes(level.bytes));
}

}  // namespace

void AddLevels(py::module_& module) {
    module.def("carve", &CarveLevelPack, py::arg("pack"));
    module.def("join", &JoinLevels, py::arg("compressed"));
    module.def("merge", &MergeLevels, py::arg("level_files"), py::arg("level"));
    py::class_<vlxcore::JoinedFile>(module, "Joined")
        .def(py::init(&ReadJoinedFile), py::arg("data"))
        .def("entries", &JoinedEntries)
        .def("places", &JoinedPlaces)
        .def("decode", &DecodeLevel, py::arg("index"))
        .def("__len__", [](const vlxcore::JoinedFile& joined) { return joined.entries.size(); });
    module.attr("MAX_JOINED_ENTRY") = vlxcore::MaxJoinedEntry;
    module.attr("LEVEL_LIMIT") = vlxcore::LevelLimit;
}

}  // namespace vlxpython
