# Spack recipe of casegen. This folder's parent is a Spack package
# repository:
#
#   spack repo add packaging/spack
#   spack install casegen           # spack install --test=root casegen runs the tests too
#
# Spack fetches casegen-VERSION.tar.gz, the release tarball that
# `cmake --build --preset release --target dist` writes, from a mirror
# (spack mirror add NAME DIR, the tarball in DIR/casegen/) or from the URL
# below. The tarball holds this file and so cannot hold its own checksum:
# `spack checksum --add-to-package casegen VERSION` adds the sha256 of the
# released tarball; `spack install --no-checksum` builds one not yet added.

from spack.package import *


class Casegen(CMakePackage):
    """casegen reads a short setup deck that describes a sailing boat's hull
    and appendages, combines it with a matrix of flow conditions (boat speed,
    heel, yaw, keel and rudder deflection) and writes a flow solver's run set:
    the solver input file and the collection control file of every run, and a
    C-shell job list that starts the solver on each run. It can also write a
    script that submits the run set to a Slurm cluster."""

    homepage = "https://casegen.example.org/"
    url = "https://casegen.example.org/releases/casegen-1.0.tar.gz"

    license("MIT")

    version("1.0")

    depends_on("cxx", type="build")
    depends_on("cmake@3.25:", type="build")
    # Header-only libraries, compiled into the program.
    depends_on("nlohmann-json@3:", type="build")
    depends_on("xxhash@0.8:", type="build")
    # The tests also run groff and shellcheck, from the system.
    depends_on("googletest", type="test")
    depends_on("libxml2", type="test")  # xmllint

    def cmake_args(self):
        return [
            # Spack writes the module files itself.
            self.define("CASEGEN_MODULEFILE", False),
            self.define("CASEGEN_TESTS", "ON" if self.run_tests else "OFF"),
        ]
