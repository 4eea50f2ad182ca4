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

}  // namespace

void setmat(std::int32_t maxcond, std::int32_t maxgroup, std::int32_t maxset, std::int32_t& nku,
            float* spdku, std::int32_t* nset, std::int32_t* ncond, float* heelg, float* speedm,
            float* yawm, float* dkeelm, float* drudrm) {
    nku = 0;
    for (std::int32_t k = 0; k < maxcond; ++k) spdku[k] = 0.0f;

    std::int32_t g = 0;
    for (const GroupRow& group : built_in_groups) {
        heelg[g] = group.heel;
        nset[g] = static_cast<std::int32_t>(group.sets.size());
        std::int32_t s = 0;
        for (const SetRow& set : group.sets) {
            ncond[s + maxset * g] = static_cast<std::int32_t>(set.speeds.size());
            std::int32_t base = maxcond * s + maxcond * maxset * g;
            std::int32_t c = 0;
            for (float speed : set.speeds) speedm[base + c++] = speed;
            for (c = 0; c < static_cast<std::int32_t>(set.speeds.size()); ++c) yawm[base + c] = set.yaw;
            for (c = 0; c < static_cast<std::int32_t>(set.speeds.size()); ++c) dkeelm[base + c] = set.dkeel;
            for (c = 0; c < static_cast<std::int32_t>(set.speeds.size()); ++c) drudrm[base + c] = set.drudr;
            ++s;
        }
        ++g;
    }
    for (; g < maxgroup; ++g) nset[g] = 0;
}

void setmat(CaseMatrix& m) {
    setmat(CaseMatrix::maxcond, CaseMatrix::maxgroup, CaseMatrix::maxset, m.nku, m.spdku, m.nset,
           m.ncond_cells, m.heelg, m.speedm_cells, m.yawm_cells, m.dkeelm_cells, m.drudrm_cells);
}

}  // namespace casegen
