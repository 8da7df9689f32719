// SortByName: a stable sort of an array of references, then the chain is rebuilt from it.
#include "name_order.h"

#include <algorithm>

namespace vlxbuild {

void FillOrderArray(BuildList& list) {
    list.orderArray.assign(static_cast<std::size_t>(list.entryCount), nullptr);
    std::size_t slot = 0;
    for (BuildEntry* entry = list.firstEntry; entry != nullptr; entry = entry->nextEntry) list.orderArray[slot++] = entry;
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
    // Stable, so equal names keep their list order, as passes that never swap equal names leave them;
    // n log n, so a long list costs no more per line than a short one.
    std::stable_sort(list.orderArray.begin(), list.orderArray.end(), [](const BuildEntry* a, const BuildEntry* b) {
        return vlxformat::ComparePackedNames(a->packedName, b->packedName) < 0;
    });
    RelinkInOrder(list);
}

}  // namespace vlxbuild
