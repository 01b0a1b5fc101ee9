# The built-in commands' syntax table, compiled from Syntax.txt by kz-syntax-table.
resource 'SYNT' 0 "Syntax table" { file "SyntaxTable.synt" }
