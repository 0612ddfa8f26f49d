# The fixed strings that the two machine-bound keys are derived from. They belong to an
# installation: every run of one installation must use the same values, or the settings file
# written by one run cannot be read by the next. Change them only for a fresh installation.
set(KORVANE_FILE_KEY_PREFIX "Korvane-SettingsFile-" CACHE STRING "File key: fixed prefix (21 ASCII characters)")
set(KORVANE_FILE_KEY_SUFFIX "_FK01" CACHE STRING "File key: fixed suffix (5 ASCII characters)")
set(KORVANE_FILE_KEY_SALT "korvane.settings-file.salt.v01" CACHE STRING "File key: derivation salt (30 ASCII characters)")
set(KORVANE_CRED_KEY_PREFIX "Korvane-Credentials-" CACHE STRING "Credential key: fixed prefix (20 ASCII characters)")
set(KORVANE_CRED_KEY_SUFFIX "_CredKey_v03" CACHE STRING "Credential key: fixed suffix (12 ASCII characters)")
set(KORVANE_CRED_KEY_SALT "korvane.credential-key.salt.3" CACHE STRING "Credential key: derivation salt (29 ASCII characters)")

foreach(_pair IN ITEMS FILE_KEY_PREFIX:21 FILE_KEY_SUFFIX:5 FILE_KEY_SALT:30
                       CRED_KEY_PREFIX:20 CRED_KEY_SUFFIX:12 CRED_KEY_SALT:29)
    string(REPLACE ":" ";" _parts ${_pair})
    list(GET _parts 0 _name)
    list(GET _parts 1 _len)
    string(LENGTH "${KORVANE_${_name}}" _actual)
    if(NOT _actual EQUAL _len OR NOT "${KORVANE_${_name}}" MATCHES "^[ -~]*$" OR "${KORVANE_${_name}}" MATCHES "[\"\\\\]")
        message(FATAL_ERROR "KORVANE_${_name} must be ${_len} printable ASCII characters without quotes or backslashes")
    endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/installation_keys.h.in
               ${CMAKE_BINARY_DIR}/generated/installation_keys.h @ONLY)
