#!/usr/bin/env python3
"""Builds the Debian package from a finished build and checks what it holds: the file list, the
library dependencies, the desktop entry and metainfo (with their validators when installed), the
man pages, the same layout from `cmake --install`, and that the installed programs run and find
the per-user settings file."""
import argparse
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

APP_ID = "de.haldor.Ombrel"
EXPECTED = sorted([
    "bin/ombrel",
    "bin/ombrel-script",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    "share/mime/packages/ombrel.xml",
    "share/man/man1/ombrel.1.gz",
    "share/man/man1/ombrel-script.1.gz",
    "share/man/man7/ombrel-scripting.7.gz",
    "share/ombrel/screenshots/main-window.png",
    "share/doc/ombrel/copyright",
    "share/doc/ombrel/changelog.Debian.gz",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
] + [f"share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in (16, 32, 48, 64, 128, 256)])

failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)
    return ok


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def files_under(root):
    out = []
    for base, _, names in os.walk(root):
        out += [os.path.relpath(os.path.join(base, n), root) for n in names]
    return sorted(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build-dir", required=True)
    args = ap.parse_args()
    build = os.path.abspath(args.build_dir)
    tmp = tempfile.mkdtemp(prefix="ombrel-package-")
    try:
        return check_all(build, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def check_all(build, tmp):
    pkgdir = os.path.join(tmp, "pkg")
    r = run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-G", "DEB", "-B", pkgdir])
    debs = glob.glob(os.path.join(pkgdir, "*.deb"))
    if not check(r.returncode == 0 and len(debs) == 1, "cpack builds one .deb"):
        print(r.stdout, r.stderr)
        return 1
    deb = debs[0]

    listing = run(["dpkg-deb", "-c", deb]).stdout.splitlines()
    files = sorted(line.split()[-1][len("./usr/"):] for line in listing
                   if not line.startswith("d") and line.split()[-1].startswith("./usr/"))
    check(all(line.split()[-1].startswith("./usr") for line in listing), "everything under /usr")
    if not check(files == EXPECTED, "the package holds exactly the expected files"):
        print("  extra:", sorted(set(files) - set(EXPECTED)))
        print("  missing:", sorted(set(EXPECTED) - set(files)))

    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    check(all(lib in depends for lib in ("libc6", "libqt6widgets6", "libqt6qml6", "libcurl4")),
          "Depends computed from the libraries: " + depends.strip())

    check_debian_docs(deb, tmp)
    if shutil.which("lintian") is None:
        print("skip  lintian is not installed")
    else:
        # Errors only: the warnings left are named in the packaging notes.
        r = run(["lintian", "--no-tag-display-limit", deb])
        errors = [line for line in r.stdout.splitlines() if line.startswith("E:")]
        if not check(not errors, "lintian reports no errors"):
            print("\n".join(errors))

    root = os.path.join(tmp, "root")
    check(run(["dpkg-deb", "-x", deb, root]).returncode == 0, "the package unpacks")
    usr = os.path.join(root, "usr")
    desktop = os.path.join(usr, "share/applications", APP_ID + ".desktop")
    metainfo = os.path.join(usr, "share/metainfo", APP_ID + ".metainfo.xml")

    entry = open(desktop, encoding="utf-8").read()
    categories = re.search(r"^Categories=(.*)$", entry, re.M).group(1).split(";")
    check({"Development", "Utility", "TerminalEmulator"} <= set(categories), "desktop categories")
    check(re.search(r"^MimeType=.*application/x-ombrel-document;", entry, re.M) is not None,
          "desktop entry opens *.omb documents")
    check(re.search(rf"^Icon={re.escape(APP_ID)}$", entry, re.M) is not None, "desktop icon is the id")
    mime = open(os.path.join(usr, "share/mime/packages/ombrel.xml"), encoding="utf-8").read()
    check('type="application/x-ombrel-document"' in mime and 'pattern="*.omb"' in mime,
          "the MIME type of *.omb documents")
    meta = open(metainfo, encoding="utf-8").read()
    shot = re.search(r"<image[^>]*>([^<]+)</image>", meta)
    check(shot is not None and os.path.basename(shot.group(1)) in os.listdir(
        os.path.join(usr, "share/ombrel/screenshots")), "the metainfo's screenshot is shipped")
    check(f"<launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>" in meta,
          "the metainfo launches the desktop entry")

    for tool, cmd in (("desktop-file-validate", ["desktop-file-validate", desktop]),
                      ("appstreamcli", ["appstreamcli", "validate", "--no-net", metainfo])):
        if shutil.which(tool) is None:
            print(f"skip  {tool} is not installed")
            continue
        r = run(cmd)
        if not check(r.returncode == 0 and "error:" not in r.stdout.lower(), tool + " passes"):
            print(r.stdout, r.stderr)

    for page in ("ombrel", "ombrel-script"):
        text = gzip.open(os.path.join(usr, "share/man/man1", page + ".1.gz"), "rt").read()
        check(text.startswith(".TH ") and "@" not in text.split("\n", 1)[0],
              f"{page}(1) has its title with the version filled in")
        sections = set(re.findall(r"^\.SH (.*)$", text, re.M))
        check({"OPTIONS", "ENVIRONMENT", "EXIT STATUS", "FILES", "EXAMPLES"} <= sections,
              f"{page}(1) sections")
        if shutil.which("man"):
            r = run(["man", "--warnings", "-l", os.path.join(usr, "share/man/man1", page + ".1.gz")],
                    env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
            check(r.returncode == 0 and not r.stderr.strip(), f"{page}(1) renders without warnings")

    prefix = os.path.join(tmp, "prefix")
    r = run(["cmake", "--install", build, "--prefix", prefix])
    if check(r.returncode == 0, "cmake --install into a prefix"):
        got = files_under(prefix)
        if not check(got == EXPECTED, "cmake --install gives the package's layout"):
            print("  extra:", sorted(set(got) - set(EXPECTED)), "missing:", sorted(set(EXPECTED) - set(got)))

    # No display and no platform: --version and --help must not need one.
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}
    r = run([os.path.join(usr, "bin/ombrel"), "--version"], env=env, timeout=60)
    check(r.returncode == 0 and r.stdout.startswith("ombrel "), "the installed ombrel runs")
    script = os.path.join(tmp, "echo.js")
    with open(script, "w") as f:
        f.write("function OmbScript::OnStringData(s) { SendData('[' + s + ']'); }\n")
    r = run([os.path.join(usr, "bin/ombrel-script"), script], input="ping", env=env, timeout=60)
    check(r.returncode == 0 and r.stdout == "[ping]", "the installed ombrel-script runs a script")
    check_settings_location(tmp, root, usr, env)
    return 1 if failures else 0


def check_debian_docs(deb, tmp):
    """The copyright in the machine-readable format and the changelog of this very version."""
    root = os.path.join(tmp, "docs")
    run(["dpkg-deb", "-x", deb, root])
    doc = os.path.join(root, "usr/share/doc/ombrel")
    copyright_text = open(os.path.join(doc, "copyright"), encoding="utf-8").read()
    check(copyright_text.startswith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
        and re.search(r"^Files: \*$", copyright_text, re.M) is not None
        and re.search(r"^License: \S", copyright_text, re.M) is not None,
        "copyright in the machine-readable format")
    version = run(["dpkg-deb", "-f", deb, "Version"]).stdout.strip()
    first = gzip.open(os.path.join(doc, "changelog.Debian.gz"), "rt").readline()
    check(first.startswith(f"ombrel ({version}) "), "changelog.Debian.gz names the version " + version)


def check_settings_location(tmp, root, usr, env):
    """Installed, the program folder is not the user's to write: the per-user file is used."""
    home = os.path.join(tmp, "home")
    os.makedirs(home)
    cmd = [os.path.join(usr, "bin/ombrel"), "--help"]
    if os.geteuid() == 0:
        # root may write anywhere; run as an ordinary user, as a desktop session does.
        if shutil.which("setpriv") is None:
            print("skip  settings location: setpriv is missing")
            return
        for d in (tmp, root, usr, os.path.join(usr, "bin")):
            os.chmod(d, 0o755)
        os.chmod(home, 0o777)
        cmd = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + cmd
    else:
        os.chmod(os.path.join(usr, "bin"), 0o555)
    r = run(cmd, env=dict(env, HOME=home), timeout=60)
    if r.returncode != 0 and "Permission denied" in r.stderr:
        print("skip  settings location: the temporary folder is not reachable for nobody")
        return
    want = os.path.join(home, ".config/Ombrel/Ombrel.INI")
    check(r.returncode == 0 and f"Settings file: {want}" in r.stdout,
          "installed, the settings file is the per-user one: " + r.stdout.strip().splitlines()[-1:][0]
          if r.stdout.strip() else "installed, --help names the settings file")
    os.chmod(os.path.join(usr, "bin"), 0o755)


if __name__ == "__main__":
    sys.exit(main())
