#pragma once

#include <optional>
#include <string>

namespace relam {

// How NULL is spelled in the FILEs the workbench reads and in every result it writes. Without a
// text, each format keeps its own convention: in CSV an unquoted empty field is NULL and `""` the
// empty text (PostgreSQL's and DuckDB's rule), the other output formats write `NULL`, and a relam
// text FILE holds no NULL. With one (`--null TEXT`, as psql and DuckDB name it), an unquoted CSV
// field or a relam FILE's value equal to it is NULL, and every format writes NULL as it.
using NullText = std::optional<std::string>;

}  // namespace relam
