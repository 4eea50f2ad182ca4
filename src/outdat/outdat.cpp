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

bool same_bytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

template <typename T>
bool same_bytes(const T& a, const T& b) {
    return same_bytes(&a, &b, sizeof(T));
}

// Compared bit for bit, as the fields show them (0 and -0 differ);
// padding that differs only costs writing the sections anew.
bool same_scalars(const RConst& a, const RConst& b) {
    const auto* ab = reinterpret_cast<const unsigned char*>(&a);
    const auto* bb = reinterpret_cast<const unsigned char*>(&b);
    return same_bytes(ab, bb, conditions_begin) &&
           same_bytes(ab + conditions_end, bb + conditions_end, sizeof(RConst) - conditions_end) &&
           std::bit_cast<std::uint32_t>(a.heel(1)) == std::bit_cast<std::uint32_t>(b.heel(1));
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

// The texts the leading sections read: the title, the network directory and
// the seven network names. Not the dataset and restart directories, which
// every run has its own of.
constexpr std::size_t read_texts = 9;
static_assert(sizeof(CConst) == (read_texts + 2) * sizeof(TextField) + sizeof(ConditionArray<TextField>),
              "a new text of CConst: compare it below when the leading sections read it");

}  // namespace

// All that the leading sections may read of a store: everything but the
// conditions and the run's directories, and the first condition's heel.
struct CaseInputWriter::LeadingInputs {
    IConst iconst;
    RConst rconst;  // its condition arrays apart from heel(1) are not compared
    TextField texts[read_texts];
    LConst lconst;
    FoilOpts foilopts;
    SurfOpts surfopts;

    static void texts_of(const CConst& c, const TextField* (&texts)[read_texts]) {
        texts[0] = &c.title;
        texts[1] = &c.netdir;
        texts[2] = &c.nethl;
        texts[3] = &c.netkl;
        texts[4] = &c.netbl;
        texts[5] = &c.netwg;
        texts[6] = &c.netfr;
        texts[7] = &c.netrd;
        texts[8] = &c.netfs;
    }

    explicit LeadingInputs(const Store& store) { keep(store); }

    void keep(const Store& store) {
        iconst = store.iconst;
        rconst = store.rconst;
        const TextField* from[read_texts];
        texts_of(store.cconst, from);
        for (std::size_t k = 0; k < read_texts; ++k) texts[k] = *from[k];
        lconst = store.lconst;
        foilopts = store.foilopts;
        surfopts = store.surfopts;
    }

    bool same_as(const Store& store) const {
        if (!same_bytes(iconst, store.iconst) || !same_scalars(rconst, store.rconst)) return false;
        const TextField* other[read_texts];
        texts_of(store.cconst, other);
        for (std::size_t k = 0; k < read_texts; ++k)
            if (!same_bytes(texts[k], *other[k])) return false;
        return same_bytes(lconst, store.lconst) && same_bytes(foilopts, store.foilopts) &&
               same_bytes(surfopts, store.surfopts);
    }
};

CaseInputWriter::CaseInputWriter() = default;
CaseInputWriter::~CaseInputWriter() = default;

void CaseInputWriter::write(const Store& store, const TextField& run) {
    OutputFile file = open_case_input(run);
    if (!kept_sections_.empty() && kept_inputs_->same_as(store)) {
        file.write_text(kept_sections_);
    } else {
        kept_sections_.clear();
        write_leading_sections(file, store);
        if (const auto written = file.contents_so_far()) {
            kept_sections_ = *written;
            if (kept_inputs_) {
                kept_inputs_->keep(store);
            } else {
                kept_inputs_ = std::make_unique<LeadingInputs>(store);
            }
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
