// The control registry: fixed control numbers 0 to 10000, numbers the library
// allocates (downwards from 0x7FFFFFFF, or from 65535 for the button family)
// and the 16-bit command-number counter.
#include "core_internal.h"

#include <memory>

namespace tavlin {

namespace {

// Fixed numbers index this array; it grows to exactly number + 1 slots.
std::vector<std::unique_ptr<ControlIdEntry>> staticControlIds(2);
// Allocated numbers, keyed by the number itself.
std::unordered_map<int32_t, std::unique_ptr<ControlIdEntry>> dynamicControlIds;

int32_t dynamicIdCounter = 0x7FFFFFFF;
uint16_t shortDynamicIdCounter = 0xFFFF;
uint16_t commandIdCounter = 10001;

constexpr wchar_t registryTitle[] = L"Tavlin";
constexpr wchar_t limitReachedText[] = L"Error: Could not allocate control ID, limit reached!";
constexpr wchar_t noMemoryText[] = L"Error: Could not allocate control ID, not enough memory!";
constexpr wchar_t negativeText[] = L"Error: Control ID must not be a negative index!";
constexpr wchar_t tooHighText[] =
    L"Error: Control ID index is very high (over 10000), are you sure of that? Use #Tavlin_Any If you require "
    L"dynamic objects.";

ControlIdEntry* failWith(const wchar_t* text)
{
    showMessageBox(registryTitle, text, MB_OK);
    return nullptr;
}

// Steps shared by both allocators; `advance` moves the allocator's counter on.
template <typename Counter, typename Advance>
ControlIdEntry* allocate(int32_t number, Counter& counter, Advance advance)
{
    LockGuard guard(controlIdLock);
    if (number == Tavlin_Any) {
        int32_t n = static_cast<int32_t>(counter);
        if (dynamicControlIds.contains(n))
            return failWith(limitReachedText);
        auto entry = std::unique_ptr<ControlIdEntry>(new (std::nothrow) ControlIdEntry{n, nullptr});
        if (!entry)
            return failWith(noMemoryText);
        ControlIdEntry* result = entry.get();
        dynamicControlIds.emplace(n, std::move(entry));
        advance();
        return result;
    }
    if (number < -1)
        return failWith(negativeText);
    if (number > 10000)
        return failWith(tooHighText);
    if (staticControlIds.size() < static_cast<size_t>(number) + 1)
        staticControlIds.resize(static_cast<size_t>(number) + 1);
    auto& slot = staticControlIds[static_cast<size_t>(number)];
    if (slot)
        return nullptr;  // a taken fixed number fails silently
    slot.reset(new (std::nothrow) ControlIdEntry{number, nullptr});
    if (!slot)
        return failWith(noMemoryText);
    return slot.get();
}

}  // namespace

ControlIdEntry* allocateControlId(int32_t number)
{
    return allocate(number, dynamicIdCounter, [] {
        if (--dynamicIdCounter <= 0xFFFFFF)
            dynamicIdCounter = 0x7FFFFFFF;
    });
}

ControlIdEntry* allocateShortControlId(int32_t number)
{
    return allocate(number, shortDynamicIdCounter, [] {
        if (--shortDynamicIdCounter <= 10000)
            shortDynamicIdCounter = 0xFFFF;
    });
}

// Lookups and releases take the lock too: animation callbacks resolve panel
// numbers on worker threads while the GUI thread releases numbers.
HWND lookupControlHandle(intptr_t value)
{
    if (value < 0)
        return nullptr;
    LockGuard guard(controlIdLock);
    if (static_cast<size_t>(value) < staticControlIds.size()) {
        const auto& slot = staticControlIds[static_cast<size_t>(value)];
        return slot ? slot->window : nullptr;
    }
    if (value > INT32_MAX)
        return nullptr;
    auto found = dynamicControlIds.find(static_cast<int32_t>(value));
    return found != dynamicControlIds.end() ? found->second->window : nullptr;
}

int releaseControlId(int32_t number)
{
    if (number < 0)
        return 0;
    LockGuard guard(controlIdLock);
    if (static_cast<size_t>(number) < staticControlIds.size()) {
        auto& slot = staticControlIds[static_cast<size_t>(number)];
        if (!slot)
            return 0;
        slot.reset();
        return 1;
    }
    return dynamicControlIds.erase(number) ? 1 : 0;
}

uint32_t allocateCommandId()
{
    LockGuard guard(controlIdLock);
    uint16_t result = commandIdCounter++;
    if (commandIdCounter == 0xFFFF)
        commandIdCounter = 10001;
    return result;
}

void setDynamicIdCounter(int32_t value) { dynamicIdCounter = value; }
void setShortDynamicIdCounter(uint16_t value) { shortDynamicIdCounter = value; }
void setCommandIdCounter(uint16_t value) { commandIdCounter = value; }
size_t staticControlIdSlots() { return staticControlIds.size(); }

}  // namespace tavlin
