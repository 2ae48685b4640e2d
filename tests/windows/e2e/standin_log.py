"""What the stand-in WebView2 runtime (webview2_standin/) says on the program's standard error:
a line for each reference rule broken ("BROKEN") and for each of the program's own checks failed
("REJECTED"), the replies to its channel requests, and the counts at the end."""

import re

SUMMARY = re.compile(r"^webview2-standin: (\d+) reference rules checked, (\d+) broken; "
                     r"(\d+) program checks, (\d+) rejected$", re.M)
FAILED = re.compile(r"^webview2-standin: (?:BROKEN|REJECTED) .*$", re.M)
REPLY = re.compile(r"^webview2-standin: reply (\S+) (\d+) (.*)$", re.M)


def check_rules_held(test, stderr: str, at_least: int = 10) -> None:
    """Fails `test` unless the run ended with its counts, checked more than `at_least` reference
    rules and broke none, and failed none of the program's checks."""
    summary = SUMMARY.findall(stderr)
    test.assertEqual(len(summary), 1, stderr)
    checked, broken, _, rejected = map(int, summary[0])
    test.assertEqual(FAILED.findall(stderr), [], stderr)
    test.assertEqual((broken, rejected), (0, 0), stderr)
    test.assertGreater(checked, at_least, stderr)


def replies(stderr: str) -> dict[str, tuple[int, str]]:
    """The replies so far: step name to (status, body)."""
    return {step: (int(status), body) for step, status, body in REPLY.findall(stderr)}


def standin_options(argv: list[str]):
    """The common `--program PATH --artifacts DIR` of the end-to-end tests, with `--standin DLL`
    (the stand-in loader), an optional `--document PATH` (the interface's first page), an optional
    `--tray-messages EXE` (the tool that sends the notification area's messages) and an optional
    `--msi PATH` (the installer package)."""
    import argparse
    import types
    from pathlib import Path

    from desktop_session import test_main
    parser = argparse.ArgumentParser()
    parser.add_argument("--standin", required=True, type=Path)
    parser.add_argument("--document", type=Path)
    parser.add_argument("--tray-messages", type=Path)
    parser.add_argument("--msi", type=Path)
    extra, rest = parser.parse_known_args(argv[1:])
    common = test_main([argv[0], *rest])
    return types.SimpleNamespace(program=common.program, artifacts=common.artifacts,
                                 standin=extra.standin, document=extra.document,
                                 tray_messages=extra.tray_messages, msi=extra.msi)
