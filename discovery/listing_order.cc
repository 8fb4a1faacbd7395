#include "discovery/listing_order.h"

#include <bit>

namespace callmap {

void resetPositionCounts(PositionCounts& counts, std::size_t positions) {
  counts.tree.assign(positions + 1, 0);
}

void addPosition(PositionCounts& counts, std::size_t position) {
  for (std::size_t i = position + 1; i < counts.tree.size(); i += i & (~i + 1)) ++counts.tree[i];
}

namespace {

// The number of positions added that lie before `to`.
std::size_t positionsBefore(const PositionCounts& counts, std::size_t to) {
  std::size_t sum = 0;
  for (std::size_t i = to; i > 0; i -= i & (~i + 1)) sum += counts.tree[i];
  return sum;
}

// The k-th (from 0) position not yet taken of a set of counts that starts with every position
// added once, and takes it.
std::size_t takeFreePosition(PositionCounts& free, std::size_t k) {
  const std::size_t n = free.tree.size() - 1;
  std::size_t at = 0;  // positions before at + 1 hold k or fewer free ones
  for (std::size_t step = std::bit_floor(n); step != 0; step >>= 1) {
    if (at + step <= n && free.tree[at + step] <= k) {
      at += step;
      k -= free.tree[at];
    }
  }
  for (std::size_t i = at + 1; i <= n; i += i & (~i + 1)) --free.tree[i];
  return at;
}

}  // namespace

std::size_t positionsBetween(const PositionCounts& counts, std::size_t from, std::size_t to) {
  return positionsBefore(counts, to) - positionsBefore(counts, from);
}

void orderEqualNames(std::vector<std::size_t>& members, const PositionCounts& smaller,
                     std::size_t count) {
  const std::size_t m = members.size();
  // The queue is kept as a cycle with a front: a name joins it just before the front, and a
  // turn moves the front on by one. Where each name goes into the cycle follows from the sizes
  // and the turns alone.
  std::vector<std::size_t> insertAt(m);
  std::size_t front = 0;
  for (std::size_t t = 0; t < m; ++t) {
    insertAt[t] = front;
    if (t > 0) ++front;  // the front moves up behind the name put in before it
    const std::size_t next = t + 1 < m ? members[t + 1] : count;
    front = (front + positionsBetween(smaller, members[t] + 1, next)) % (t + 1);
  }
  // Insertions at known places, from the last back: each name takes the free place of its
  // number among those left.
  PositionCounts free;
  resetPositionCounts(free, m);
  for (std::size_t i = 0; i < m; ++i) addPosition(free, i);
  std::vector<std::size_t> cycle(m);
  for (std::size_t t = m; t-- > 0;) cycle[takeFreePosition(free, insertAt[t])] = members[t];
  for (std::size_t i = 0; i < m; ++i) members[i] = cycle[(front + i) % m];
}

}  // namespace callmap
