#pragma once
// What the host records for tests and the program to look at (actions,
// message boxes, the reader's log, calls on the view, drawing contexts)
// keeps its last entries only, so that a host that runs for long, a
// benchmark among them, keeps a flat memory.

#include <cstddef>
#include <utility>
#include <vector>

namespace host {

constexpr std::size_t kKeptRecords = 1000;

// Appends entry, dropping the oldest beyond the last kKeptRecords. The
// records stay vectors that readers index as before; moving a thousand
// entries is nothing next to what happens between two of them.
template <class T> T& AppendRecord(std::vector<T>& records, T entry)
{
    if (records.size() >= kKeptRecords)
        records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(kKeptRecords - 1));
    records.push_back(std::move(entry));
    return records.back();
}

} // namespace host
