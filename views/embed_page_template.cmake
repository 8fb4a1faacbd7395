# Writes the page template views/html_page.html into a C++ source as the bytes of
# kHtmlPageTemplate, so the tool carries its page and fetches nothing.
#   cmake -DINPUT=<html_page.html> -DOUTPUT=<html_page_template.cc> -P embed_page_template.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
# Each byte as a hexadecimal escape, 32 bytes to a line of adjacent string literals.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${bytes}")
string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f]){32})" "\\1\"\n    \"" escaped "${escaped}")
file(WRITE "${OUTPUT}.tmp"
  "// Made by views/embed_page_template.cmake from views/html_page.html; not edited by hand.\n"
  "#include \"views/html_page.h\"\n\n"
  "namespace callmap {\n\n"
  "const std::string_view kHtmlPageTemplate(\n    \"${escaped}\",\n    ${size});\n\n"
  "}  // namespace callmap\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
