// The built-in case matrix: groups (one heel each) of sets (one run each) of
// conditions (speed in knots, yaw, keel and rudder deflection), plus the ku
// speed list for the upright runs. Cells are laid out with the first index
// varying fastest; every cell setmat does not write stays zero. A
// condition's four values lie side by side, so that a set's conditions take
// one stretch of memory, not four a megabyte apart.
#pragma once

#include <cstdint>
#include <type_traits>

#include "base/large_block.hpp"

namespace casegen {

// The values of one condition of a set.
struct ConditionCell {
    float speed, yaw, dkeel, drudr;
};

struct CaseMatrix {
    static constexpr std::int32_t maxcond = 100;
    static constexpr std::int32_t maxset = 100;
    static constexpr std::int32_t maxgroup = 25;

    std::int32_t nku;
    float spdku[maxcond];
    std::int32_t nset[maxgroup];
    std::int32_t ncond_cells[maxset * maxgroup];
    float heelg[maxgroup];
    ConditionCell condition_cells[maxcond * maxset * maxgroup];

    // 1-based accessors: ncond(s, g), speedm(c, s, g), ...
    static constexpr std::int32_t set_cell(std::int32_t s, std::int32_t g) { return (s - 1) + maxset * (g - 1); }
    static constexpr std::int32_t cond_cell(std::int32_t c, std::int32_t s, std::int32_t g) {
        return (c - 1) + maxcond * (s - 1) + maxcond * maxset * (g - 1);
    }
    std::int32_t& ncond(std::int32_t s, std::int32_t g) { return ncond_cells[set_cell(s, g)]; }
    std::int32_t ncond(std::int32_t s, std::int32_t g) const { return ncond_cells[set_cell(s, g)]; }
    float& speedm(std::int32_t c, std::int32_t s, std::int32_t g) { return condition_cells[cond_cell(c, s, g)].speed; }
    float speedm(std::int32_t c, std::int32_t s, std::int32_t g) const { return condition_cells[cond_cell(c, s, g)].speed; }
    float& yawm(std::int32_t c, std::int32_t s, std::int32_t g) { return condition_cells[cond_cell(c, s, g)].yaw; }
    float yawm(std::int32_t c, std::int32_t s, std::int32_t g) const { return condition_cells[cond_cell(c, s, g)].yaw; }
    float& dkeelm(std::int32_t c, std::int32_t s, std::int32_t g) { return condition_cells[cond_cell(c, s, g)].dkeel; }
    float dkeelm(std::int32_t c, std::int32_t s, std::int32_t g) const { return condition_cells[cond_cell(c, s, g)].dkeel; }
    float& drudrm(std::int32_t c, std::int32_t s, std::int32_t g) { return condition_cells[cond_cell(c, s, g)].drudr; }
    float drudrm(std::int32_t c, std::int32_t s, std::int32_t g) const { return condition_cells[cond_cell(c, s, g)].drudr; }
};

// A zeroed matrix of its own block, whose pages stay untouched until the
// matrix uses them: a value-initialised CaseMatrix would clear all of its
// 4 MB at every call. A matrix that a large file fills is asked for huge
// pages (base/large_block.hpp). Throws std::bad_alloc when there is no room.
class OwnedCaseMatrix {
public:
    explicit OwnedCaseMatrix(bool densely_filled) : block_(sizeof(CaseMatrix), densely_filled) {
        static_assert(std::is_trivially_default_constructible_v<CaseMatrix> &&
                      std::is_trivially_destructible_v<CaseMatrix>);
    }

    CaseMatrix& operator*() const { return *static_cast<CaseMatrix*>(block_.data()); }
    CaseMatrix* operator->() const { return static_cast<CaseMatrix*>(block_.data()); }

private:
    LargeBlock block_;
};

// Fills the built-in matrix into arrays of the given dimensions (note that
// maxgroup comes before maxset).
void setmat(std::int32_t maxcond, std::int32_t maxgroup, std::int32_t maxset, std::int32_t& nku,
            float* spdku, std::int32_t* nset, std::int32_t* ncond, float* heelg, float* speedm,
            float* yawm, float* dkeelm, float* drudrm);

// setmat on a CaseMatrix, with the program's dimensions 100, 25, 100.
void setmat(CaseMatrix& m);

}  // namespace casegen
