# The ODBC driver manager and the ODBC test peers, found at configure time.
#
#   PkgConfig::KZ_IODBC     iODBC, the driver manager the ODBC bridge links (pkg-config libiodbc);
#                           KZ_IODBC_FOUND says whether it is there
#   KZ_SQLITE_ODBC_DRIVER   the SQLite ODBC driver, …/odbc/libsqlite3odbc.so
#   KZ_PSQL_ODBC_DRIVER     psqlODBC's ANSI driver, …/odbc/psqlodbca.so
#   KZ_POSTGRES_BIN         the newest /usr/lib/postgresql/<version>/bin holding initdb and pg_ctl
#
# A missing one stops nothing here: the build goes on without what needs it, and the tests that
# check these findings fail, naming it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KZ_IODBC IMPORTED_TARGET libiodbc)

set(KZ_ODBC_DRIVER_FOLDERS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc
    /usr/local/lib/odbc)
find_file(KZ_SQLITE_ODBC_DRIVER libsqlite3odbc.so PATHS ${KZ_ODBC_DRIVER_FOLDERS}
          NO_DEFAULT_PATH)
find_file(KZ_PSQL_ODBC_DRIVER psqlodbca.so PATHS ${KZ_ODBC_DRIVER_FOLDERS} NO_DEFAULT_PATH)

set(KZ_POSTGRES_BIN "")
file(GLOB kz_postgres_bins LIST_DIRECTORIES true /usr/lib/postgresql/*/bin)
list(SORT kz_postgres_bins COMPARE NATURAL ORDER DESCENDING)
foreach(bin IN LISTS kz_postgres_bins)
  if(EXISTS ${bin}/initdb AND EXISTS ${bin}/pg_ctl)
    set(KZ_POSTGRES_BIN ${bin})
    break()
  endif()
endforeach()

foreach(found KZ_IODBC_FOUND KZ_SQLITE_ODBC_DRIVER KZ_PSQL_ODBC_DRIVER KZ_POSTGRES_BIN)
  if(NOT ${found})
    message(WARNING "${found} is missing (scripts/packages lists what provides it)")
  endif()
endforeach()
