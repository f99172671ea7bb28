#!/usr/bin/env python3
"""Builds a small program whose library holds functions with a switch, wired and unwired, with the
main build's section options, and runs the reachability check's second link over it: it must
name exactly the functions nothing calls (the one with a switch among them) and neither the
function main calls nor a template's instance."""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile

check, fixture, compiler = sys.argv[1], sys.argv[2], sys.argv[3]
loader = importlib.machinery.SourceFileLoader("check_reach", check)
spec = importlib.util.spec_from_loader("check_reach", loader)
reach = importlib.util.module_from_spec(spec)
loader.exec_module(reach)

expected = {"client::fixture::unwired(int)", "client::fixture::plain_unwired(int)"}
failures = []
with tempfile.TemporaryDirectory() as tmp:
    flags = ["-O2", "-fPIE", "-ffunction-sections", "-fdata-sections"]
    for name in ("marks", "main"):
        subprocess.run([compiler, *flags, "-c", os.path.join(fixture, name + ".cpp"), "-o",
                        os.path.join(tmp, name + ".o")], check=True)
    archive = os.path.join(tmp, "libtessaline_client_fixture.a")
    subprocess.run(["ar", "rcs", archive, os.path.join(tmp, "marks.o")], check=True)
    argv = [compiler, "-pie", os.path.join(tmp, "main.o"), archive, "-o", os.path.join(tmp, "program")]
    found = set(reach.unreachable_in(argv, tmp))
    if found != expected:
        failures.append(f"unreachable: {sorted(found)}; expected {sorted(expected)}")

# The name of a call operator's instance is cut at its own argument list.
for name, instance in [("int client::fixture::Visit::operator()<long>(long) const", True),
                       ("client::fixture::Visit::operator()(long) const", False),
                       ("client::a::b(std::vector<int> const&)", False),
                       ("void client::x<int>(int)", True)]:
    if reach.is_instance_or_part(name) != instance:
        failures.append(f"is_instance_or_part({name!r}) should be {instance}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
