# orvik_check_service_url(NAME VALUE): stops the configure when VALUE is no
# base address of a formula service, by the rule the programs apply to a
# service URL given on their command line: https (in any case), a host, an
# optional port and path prefix; no closing slash, user name, password,
# query or fragment. VALUE is not repeated, as it may hold a password.
function(orvik_check_service_url name value)
  if(NOT value MATCHES "^[Hh][Tt][Tt][Pp][Ss]://[^/@?# ]+(/[^?# ]*[^/?# ])?$")
    message(FATAL_ERROR "${name} must be an https URL of a host, an optional port and an optional path prefix, "
      "without a closing slash, user name, password, query or fragment")
  endif()
endfunction()
