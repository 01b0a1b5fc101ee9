# The built-in commands' syntax table, compiled from the listings in syntax/ by kz-syntax-table.
resource 'SYNT' 0 "Syntax table" { file "SyntaxTable.synt" }
