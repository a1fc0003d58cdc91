# Sourced by setup.sh (and its test): finds the address of the Debian archive in apt's sources.

# debian_archive_uri [FILE...]: prints the first Debian archive address (one ending in "/debian",
# without a trailing slash) found in the given sources files, read in order: deb822 ".sources" files
# (a "URIs:" field, possibly listing several) or one-line ".list" files ("deb [OPTIONS] URI SUITE
# COMPONENTS...", the bracketed options optional). Prints nothing when there is none.
debian_archive_uri() {
  local file
  for file in "$@"; do
    [ -r "$file" ] || continue
    awk '
      function consider(uri) {
        sub(/\/+$/, "", uri)
        if (uri ~ /^[a-z+]+:\/\/.*\/debian$/) { print uri; found = 1; exit }
      }
      /^[[:space:]]*#/ { next }
      /^URIs:/ { for (i = 2; i <= NF; i++) consider($i); next }
      $1 == "deb" || $1 == "deb-src" {
        line = $0
        gsub(/\[[^]]*\]/, " ", line)   # "[arch=amd64 signed-by=...]" may hold blanks
        n = split(line, word, /[[:space:]]+/)
        for (i = 1; i <= n; i++) if (word[i] != "" && word[i] != "deb" && word[i] != "deb-src") { consider(word[i]); break }
      }
      END { exit found ? 0 : 1 }
    ' "$file" && return 0
  done
  return 0
}
