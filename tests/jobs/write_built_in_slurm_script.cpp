// Writes sample.slurm for the built-in case matrix into the current
// directory, each argument an sbatch option: the cluster check's way to the
// script while the program itself cannot be asked for it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/setup_deck.hpp"
#include "jobs/slurm_script.hpp"
#include "plan/case_matrix.hpp"
#include "plan/run_plan.hpp"
#include "textrec/failure.hpp"

int main(int argc, char** argv) {
    auto matrix = std::make_unique<casegen::CaseMatrix>();
    casegen::setmat(*matrix);
    const std::vector<std::string> options(argv + 1, argv + argc);
    try {
        casegen::write_slurm_script(casegen::plan_runs(*matrix, casegen::fixed_component_flags), options);
    } catch (const casegen::Failure& failure) {
        std::fprintf(stderr, "write_built_in_slurm_script: %s\n", failure.what());
        return 1;
    }
    return 0;
}
