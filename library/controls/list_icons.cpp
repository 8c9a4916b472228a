// Icons in any column of a report list view: each icon goes into the list
// view's small image list once, and later cells reuse its index.
#include "controls_internal.h"

#include "core/core_internal.h"

#include <commctrl.h>

namespace tavlin {

namespace {

// The index an icon got in this image list, or -1. A new image list can get
// the handle of a freed one, so an index the list does not hold is no match.
int cachedIndex(HIMAGELIST imageList, HICON icon)
{
    const int count = ImageList_GetImageCount(imageList);
    for (const ListIconImage& entry : listIconImageCache)
        if (entry.imageList == imageList && entry.icon == icon && entry.index < count)
            return entry.index;
    return -1;
}

}  // namespace

}  // namespace tavlin

using namespace tavlin;

extern "C" {

int TAVLIN_API changeListiconSubIcon(HWND listView, int row, int column, HICON icon)
try {
    ensureLibraryInitialized();
    const auto imageList = reinterpret_cast<HIMAGELIST>(SendMessageW(listView, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    if (!imageList)
        return 0;
    SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_SUBITEMIMAGES, LVS_EX_SUBITEMIMAGES);
    int index = cachedIndex(imageList, icon);
    if (index < 0) {
        index = ImageList_ReplaceIcon(imageList, -1, icon);
        if (index < 0)
            return 0;
        listIconImageCache.push_back({imageList, icon, index});
    }
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iSubItem = column;
    item.iImage = index;
    SendMessageW(listView, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return 0;
} TAVLIN_EXPORT_GUARD(0)

}  // extern "C"
