# Sourced by the scripts that configure a build tree: what CI's trees get over a developer's.
# There (CI=true, as CI services and .ci/run set it) a warning in our code fails the build.
ombrex_ci_options=()
if [ "${CI:-}" = true ]; then
    ombrex_ci_options+=(-DOMBREX_WERROR=ON)
fi
