/*
 * Copies a fixed table of heels, sets and speeds into a case matrix held either as four parallel
 * arrays or as a CaseMatrix. Both setmat forms run the same fill, which walks the table, writes
 * counts and heels and computes the cell indexes; the callable they pass in only decides how a
 * condition's four values are stored. Condition cells beyond the counts are not written, so
 * readers must go by nset and ncond.
 */
#include "plan/case_matrix.hpp"

#include <initializer_list>

namespace casegen {

namespace {

struct SetRow {
    std::initializer_list<float> speeds;  // knots, conditions 1..n
    float yaw, dkeel, drudr;
};

struct GroupRow {
    float heel;
    std::initializer_list<SetRow> sets;
};

// Group 1 is the upright speed sweep; groups 2 and 3 differ only in heel:
// a speed sweep, then dkeel 5, then yaw and drudr 2 and 4 on top of dkeel 5.
const std::initializer_list<GroupRow> built_in_groups = {
    {0.0f, {{{0.0f, 4.0f, 6.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 14.0f, 16.0f}, 0.0f, 0.0f, 0.0f}}},
    {10.0f,
     {{{0.0f, 4.0f, 6.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 0.0f, 0.0f, 0.0f},
      {{0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 0.0f, 5.0f, 0.0f},
      {{0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 2.0f, 5.0f, 2.0f},
      {{0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 4.0f, 5.0f, 4.0f}}},
    {20.0f,
     {{{0.0f, 4.0f, 6.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 0.0f, 0.0f, 0.0f},
      {{0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 0.0f, 5.0f, 0.0f},
      {{0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 2.0f, 5.0f, 2.0f},
      {{0.0f, 8.0f, 9.0f, 10.0f, 12.0f}, 4.0f, 5.0f, 4.0f}}},
};

// The built-in groups into arrays of the given dimensions; put(cell, speed,
// yaw, dkeel, drudr) stores a condition's values at its cell index.
template <typename PutCondition>
void fill_built_in(std::int32_t maxcond, std::int32_t maxgroup, std::int32_t maxset, std::int32_t& nku,
                   float* spdku, std::int32_t* nset, std::int32_t* ncond, float* heelg, PutCondition put) {
    // The built-in matrix plans no ku runs: the count is zero and the list is cleared to its full
    // length.
    nku = 0;
    for (std::int32_t k = 0; k < maxcond; ++k) spdku[k] = 0.0f;

    // The table needs room for 3 groups, 4 sets and 10 conditions; smaller dimensions would make
    // indexes run into other cells or past the arrays.
    std::int32_t g = 0;
    for (const GroupRow& group : built_in_groups) {
        heelg[g] = group.heel;
        nset[g] = static_cast<std::int32_t>(group.sets.size());
        std::int32_t s = 0;
        for (const SetRow& set : group.sets) {
            ncond[s + maxset * g] = static_cast<std::int32_t>(set.speeds.size());
            // Group 2, set 3 has g 1 and s 2: with maxcond and maxset 100 its count goes to
            // ncond[102] and its first condition to cell 200 + 10000 = 10200.
            std::int32_t cell = maxcond * s + maxcond * maxset * g;
            for (float speed : set.speeds) put(cell++, speed, set.yaw, set.dkeel, set.drudr);
            ++s;
        }
        ++g;
    }
    // Only nset is cleared for the unused groups; their heelg and ncond keep what they held.
    for (; g < maxgroup; ++g) nset[g] = 0;
}

}  // namespace

void setmat(std::int32_t maxcond, std::int32_t maxgroup, std::int32_t maxset, std::int32_t& nku,
            float* spdku, std::int32_t* nset, std::int32_t* ncond, float* heelg, float* speedm,
            float* yawm, float* dkeelm, float* drudrm) {
    fill_built_in(maxcond, maxgroup, maxset, nku, spdku, nset, ncond, heelg,
                  [&](std::int32_t cell, float speed, float yaw, float dkeel, float drudr) {
                      speedm[cell] = speed;
                      yawm[cell] = yaw;
                      dkeelm[cell] = dkeel;
                      drudrm[cell] = drudr;
                  });
}

void setmat(CaseMatrix& m) {
    fill_built_in(CaseMatrix::maxcond, CaseMatrix::maxgroup, CaseMatrix::maxset, m.nku, m.spdku, m.nset,
                  m.ncond_cells, m.heelg, [&](std::int32_t cell, float speed, float yaw, float dkeel, float drudr) {
                      m.condition_cells[cell] = {speed, yaw, dkeel, drudr};
                  });
}

}  // namespace casegen
