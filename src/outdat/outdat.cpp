#include "outdat/outdat.hpp"

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>

#include "outdat/sections.hpp"
#include "base/failure.hpp"

namespace casegen {

namespace {

// The per-condition arrays of RConst lie together between its scalars.
constexpr std::size_t conditions_begin = offsetof(RConst, speed);
constexpr std::size_t conditions_end = offsetof(RConst, xdatum);
static_assert(conditions_end - conditions_begin == 7 * sizeof(ConditionArray<float>),
              "RConst's condition arrays, speed to trim, must follow each other");
// CConst: the texts the leading sections read, then the run's own.
static_assert(offsetof(CConst, datdir) == 2 * sizeof(TextField) && offsetof(CConst, nethl) == 3 * sizeof(TextField) &&
                  offsetof(CConst, rstdir) == 10 * sizeof(TextField) &&
                  offsetof(CConst, cndnam) + sizeof(ConditionArray<TextField>) == sizeof(CConst),
              "CConst: title, netdir, datdir, the seven network names, rstdir, the condition names");

bool same_bytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

template <typename T>
bool same_bytes(const T& a, const T& b) {
    return same_bytes(&a, &b, sizeof(T));
}

// Whether two stores hold the same of all that the leading sections may
// read: everything but the conditions, the dataset and the restart
// directory (which every run has its own of), and the first condition's heel.
// Compared bit for bit, as the fields show them (0 and -0 differ); padding
// that differs only costs writing the sections anew.
bool same_leading_inputs(const Store& a, const Store& b) {
    const auto* ar = reinterpret_cast<const unsigned char*>(&a.rconst);
    const auto* br = reinterpret_cast<const unsigned char*>(&b.rconst);
    return same_bytes(a.iconst, b.iconst) && same_bytes(ar, br, conditions_begin) &&
           same_bytes(ar + conditions_end, br + conditions_end, sizeof(RConst) - conditions_end) &&
           std::bit_cast<std::uint32_t>(a.rconst.heel(1)) == std::bit_cast<std::uint32_t>(b.rconst.heel(1)) &&
           same_bytes(&a.cconst, &b.cconst, offsetof(CConst, datdir)) &&
           same_bytes(&a.cconst.nethl, &b.cconst.nethl, offsetof(CConst, rstdir) - offsetof(CConst, nethl)) &&
           same_bytes(a.lconst, b.lconst) &&
           same_bytes(a.foilopts, b.foilopts) && same_bytes(a.surfopts, b.surfopts);
}

void write_leading_sections(OutputFile& file, const Store& store) {
    sections::general_header(file, store);
    sections::general_controls(file, store);
    sections::weights_and_stripping(file, store);
    sections::network(file, store);
}

OutputFile open_case_input(const TextField& run) {
    std::string_view name = run.trimmed();
    return OutputFile(std::string(name) + ".dat", "writing the case input file of run " + printable(name, 255));
}

}  // namespace

CaseInputWriter::CaseInputWriter() : kept_inputs_(std::make_unique<Store>()) {}
CaseInputWriter::~CaseInputWriter() = default;

void CaseInputWriter::write(const Store& store, const TextField& run) {
    OutputFile file = open_case_input(run);
    if (!kept_sections_.empty() && same_leading_inputs(store, *kept_inputs_)) {
        file.write_text(kept_sections_);
    } else {
        kept_sections_.clear();
        write_leading_sections(file, store);
        if (const auto written = file.contents_so_far()) {
            kept_sections_ = *written;
            *kept_inputs_ = store;
        }
    }
    sections::iteration_and_dataset(file, store);
    file.close();
}

void outdat(const Store& store, const TextField& run) {
    OutputFile file = open_case_input(run);
    write_leading_sections(file, store);
    sections::iteration_and_dataset(file, store);
    file.close();
}

}  // namespace casegen
