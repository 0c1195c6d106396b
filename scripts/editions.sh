# The OEM editions of editions.txt, for the scripts that source this file: edition_names (the
# names, the default first) and edition_row NAME, which sets edition_model, edition_dual and
# edition_product, or fails for a name that is not an edition.
editions_file=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/editions.txt
edition_names=$(awk '/^[a-z]/ { print $1 }' "$editions_file" | tr '\n' ' ')
edition_names=${edition_names% }
edition_row() {
  local name model dual product
  while read -r name model dual product; do
    [ "$name" = "$1" ] || continue
    edition_model=$model
    edition_dual=$dual
    edition_product=$product
    return 0
  done < <(grep '^[a-z]' "$editions_file")
  return 1
}
