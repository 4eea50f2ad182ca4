#%Module1.0
#
# Environment module of one casegen installation: the program on PATH, its
# manual pages on MANPATH and its bash completion where bash-completion
# looks for it (XDG_DATA_DIRS). Loads under Lmod and under Environment
# Modules.
#
# Installed as PREFIX/share/modulefiles/casegen/@PROJECT_VERSION@, it finds
# PREFIX from its own place, also through a symbolic link: either
#   module use PREFIX/share/modulefiles
# or link the file into the site's module tree as casegen/@PROJECT_VERSION@.
# A copy elsewhere sets prefix below to the installation's prefix.

proc ModulesHelp {} {
    puts stderr "casegen @PROJECT_VERSION@ prepares the input files and job list of a flow"
    puts stderr "solver run set. Puts casegen on PATH, its manual pages on MANPATH"
    puts stderr "(man casegen) and its bash completion where bash-completion finds it."
}
module-whatis "Name: casegen"
module-whatis "Version: @PROJECT_VERSION@"
module-whatis "Description: prepares the input files and job list of a flow solver run set"

conflict casegen

set modulefile [file normalize $ModulesCurrentModulefile]
while {[file type $modulefile] eq "link"} {
    set modulefile [file normalize \
        [file join [file dirname $modulefile] [file readlink $modulefile]]]
}
# PREFIX/share/modulefiles/casegen/VERSION
set prefix [file dirname [file dirname [file dirname [file dirname $modulefile]]]]

prepend-path PATH $prefix/bin
# An empty MANPATH element stands for man's own search path: without it a
# MANPATH that was unset would hide the system's pages.
if {![info exists ::env(MANPATH)] || $::env(MANPATH) eq ""} {
    append-path MANPATH ""
}
prepend-path MANPATH $prefix/share/man
# XDG_DATA_DIRS unset means /usr/local/share:/usr/share; those stay.
if {![info exists ::env(XDG_DATA_DIRS)] || $::env(XDG_DATA_DIRS) eq ""} {
    append-path XDG_DATA_DIRS /usr/local/share
    append-path XDG_DATA_DIRS /usr/share
}
prepend-path XDG_DATA_DIRS $prefix/share
