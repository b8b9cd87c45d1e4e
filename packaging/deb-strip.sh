#!/bin/sh
# The package's strip: debugging symbols and the compiler banners go, as
# Debian's own packaging strips them.
exec strip --remove-section=.comment --remove-section=.note "$@"
