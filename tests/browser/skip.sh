#!/bin/sh
# Stands in for a browser test whose tools this machine lacks: says why and
# ends with 77, which CTest reports as skipped.
echo "skipped: $*"
exit 77
