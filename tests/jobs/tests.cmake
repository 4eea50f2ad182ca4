# The cluster check (scripts/checks/slurm-cluster.sh) writes the submission
# script of the built-in plan with this program.
add_executable(write_built_in_slurm_script ${CMAKE_CURRENT_LIST_DIR}/write_built_in_slurm_script.cpp)
target_link_libraries(write_built_in_slurm_script PRIVATE casegen_driver)
