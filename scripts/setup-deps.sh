#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

if [[ ${1:-} == --build-only ]]; then
    packages=(g++ cmake make nlohmann-json3-dev libxxhash-dev)  # just the program (scripts/run-example.sh)
else
    packages=(
        cmake make g++ g++-multilib        # 64-bit and 32-bit builds
        nlohmann-json3-dev                 # reads the run set record (header only, both builds)
        libxxhash-dev                      # content digests of the run set (header only, both builds)
        googletest libgtest-dev            # tests (64-bit library, sources for -m32)
        qemu-user                          # runs the 32-bit programs on a 64-bit-only kernel
        clang libclang-rt-14-dev           # fuzzing with libFuzzer
        tcsh                               # runs the generated job list
        shellcheck                         # lints the generated bash scripts (sample.slurm)
        time                               # peak memory of the program on long deck lines
        libbenchmark-dev                   # record engine benchmark
        valgrind                           # instruction counts of scripts/bench.sh
        man-db groff-base                  # man page check
        libxml2-utils                      # xmllint reads the plan picture
        chromium python3                   # the plan picture opened in a browser
        python3-jsonschema                 # the tests check every run set record against its schema
        slurmctld slurmd slurm-client munge  # one-node cluster for the submission script check
        gridengine-master gridengine-exec gridengine-client  # one-node Grid Engine for sample.sge's check
        build-essential debhelper lintian  # the Debian packages, built and linted
        rpm rpmlint                        # the RPMs, built and linted
        diffoscope-minimal                 # what differs when two package builds differ
        lmod                               # loads the module file (so does Environment Modules, below)
        git                                # the commit casegen --version names
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "setup-deps: missing packages: ${missing[*]} (run as root to install them)" >&2
        exit 1
    fi
    echo "setup-deps: installing ${missing[*]}"
    # Grid Engine's packages ask where the cluster's master runs; the check
    # starts its own daemons with a cell of its own, and none starts here.
    debconf-set-selections <<DEBCONF
gridengine-common shared/gridengineconfig boolean true
gridengine-common shared/gridenginecell string default
gridengine-common shared/gridenginemaster string $(hostname)
DEBCONF
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Environment Modules conflicts with Lmod: its package is kept unpacked
# beside it, for the packages check to load the module file with both.
modules_dir=/var/cache/casegen/environment-modules
if [[ ${1:-} != --build-only && ! -d $modules_dir/usr ]]; then
    if [[ $(id -u) -ne 0 ]]; then
        echo "setup-deps: $modules_dir is missing (run as root to unpack Environment Modules there)" >&2
        exit 1
    fi
    download=$(mktemp -d)
    trap 'rm -rf "$download"' EXIT
    (cd "$download" && apt-get download -qq -o APT::Sandbox::User=root environment-modules)
    dpkg-deb -x "$download"/environment-modules_*.deb "$download/tree"
    rm -rf "$modules_dir"
    mkdir -p "$(dirname "$modules_dir")"
    mv "$download/tree" "$modules_dir"
fi
