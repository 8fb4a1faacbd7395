// The order of equal names in a listing. A listing is sorted the way an exchange sort sorts it:
// for each position, each later name that is smaller is exchanged into it. Names that compare
// equal (once filled with blanks: "A.FOR" and "A.FOR ") come out in an order of its own, which
// this finds without the quadratic sort.
//
// Only the names ahead of them in the order move them: an exchange sort of the names not above
// a run of equal names gives them the same order. There, each pass that takes a smaller name
// and finds equal names in front of it moves the first of these behind the others, and the
// smaller names are taken in turn. So, going through the listed names in their order, each equal
// name joins the end of a queue and each smaller name after it turns the queue once.
#pragma once

#include <cstddef>
#include <vector>

namespace callmap {

// Counts of listing positions taken so far (a Fenwick tree), for the smaller names.
struct PositionCounts {
  std::vector<std::size_t> tree;  // tree[i]: the count of a range ending at position i - 1
};

void resetPositionCounts(PositionCounts& counts, std::size_t positions);
void addPosition(PositionCounts& counts, std::size_t position);
// The number of positions added that lie in [from, to).
std::size_t positionsBetween(const PositionCounts& counts, std::size_t from, std::size_t to);

// Puts the listing positions of one run of equal names, `members`, given in increasing order,
// into the order the exchange sort gives them. `smaller` holds the positions of the names that
// sort before them; `count` is the number of names listed.
void orderEqualNames(std::vector<std::size_t>& members, const PositionCounts& smaller,
                     std::size_t count);

}  // namespace callmap
