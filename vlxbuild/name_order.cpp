// SortByName: bubble passes over an array of references, then the chain is rebuilt from it.
#include "name_order.h"

#include <utility>

int ComparePackedNames(const PackedName& a, const PackedName& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return int{a[i]} - int{b[i]};
    }
    return 0;
}

void FillOrderArray(BuildList& list) {
    list.orderArray.assign(static_cast<std::size_t>(list.entryCount), nullptr);
    std::size_t slot = 0;
    for (BuildEntry* entry = list.firstEntry; entry != nullptr; entry = entry->nextEntry) list.orderArray[slot++] = entry;
}

bool SortPass(BuildList& list) {
    bool unchanged = true;
    auto& slots = list.orderArray;
    for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
        // Equal names are never swapped, so they keep their list order.
        if (ComparePackedNames(slots[i]->packedName, slots[i + 1]->packedName) > 0) {
            std::swap(slots[i], slots[i + 1]);
            unchanged = false;
        }
    }
    return unchanged;
}

void RelinkInOrder(BuildList& list) {
    if (list.entryCount == 0) return;
    auto& slots = list.orderArray;
    list.firstEntry = slots.front();
    for (std::size_t i = 0; i + 1 < slots.size(); ++i) slots[i]->nextEntry = slots[i + 1];
    slots.back()->nextEntry = nullptr;
    list.lastEntry = slots.back();
}

void SortByName(BuildList& list) {
    FillOrderArray(list);
    while (!SortPass(list)) {
    }
    RelinkInOrder(list);
}
