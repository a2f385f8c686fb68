#!/bin/sh
# The compiler cache as the build runs it:
#   ccache_launch.sh <source root> <compiler> <arguments>
# Paths under the source root are hashed relative to it and the working
# folder is left out, so that a clone of the tree in another folder (CI)
# finds what this one compiled.  A precompiled header about to be made is
# removed first: the cache would take the stale one for an input of the
# new one, and the result could not be found again from a fresh clone.
# The inode cache keeps the hash of each header (a precompiled one is a
# hundred megabytes or more) instead of reading it again for every source.
root=$1
shift
prev=
for a in "$@"; do
  if [ "$prev" = "-o" ]; then
    case $a in *.gch) rm -f "$a" ;; esac
  fi
  prev=$a
done
CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 \
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime \
CCACHE_INODECACHE=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G} exec ccache "$@"
