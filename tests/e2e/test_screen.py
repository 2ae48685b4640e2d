"""The timer screen as the real program draws it in its window: the read-out and the buttons in
their colours and places. Text is not read back; exact colours and their boxes show that the
document, its script and its styles all reached the window."""

import sys
import unittest

sys.dont_write_bytecode = True  # keep the source folder clean

from desktop_session import DesktopSession, sanitizer_reports, test_main, wait_until

OPTIONS = None

TEAL = "#008080"         # the read-out
TOMATO = "#FF6347"       # Start/Pause at rest
SET_TIME = "#BEE3F8"
RESET = "#90CDF4"
WHITE = "#FFFFFF"
WINDOW_CENTRE_X = 400    # of the 800-pixel-wide client area
BUTTON_HEIGHT = 40
RESET_SIDE_MARGIN = 20
NARROW = (300, 400)      # narrower and lower than the screen column
COLUMN_PADDING = 40
BUTTON_MARGIN = 8        # around "Set time"
SCROLLBAR_ROOM = 20      # the most a scroll bar may take from the visible area


class ScreenTest(unittest.TestCase):
    def setUp(self):
        self.desktop = DesktopSession(OPTIONS.artifacts, name=self.id().rsplit(".", 1)[-1])
        self.desktop.start()
        self.addCleanup(self.desktop.stop)

    def test_first_display_shows_the_zero_read_out_and_the_start_button(self):
        desktop = self.desktop
        program = desktop.start_program(OPTIONS.program)
        window = desktop.find_window("Vornika", pid=program.pid)
        regions = {}

        def drawn():
            # The script applies the styles after the document loads: wait for all four colours.
            picture = desktop.screenshot("screen", window)
            regions.update((colour, desktop.colour_region(picture, colour))
                           for colour in (TEAL, TOMATO, SET_TIME, RESET))
            return picture if all(regions.values()) else None

        picture = wait_until(drawn, 20, "the read-out and the buttons in their colours",
                             interval=0.25)
        readout, start, set_time, reset = (regions[c] for c in (TEAL, TOMATO, SET_TIME, RESET))

        with self.subTest("read-out"):
            # Eight bold 72 px glyphs: digits some 52 px tall, centred across the window.
            self.assertGreater(readout.count, 2000)
            self.assertTrue(40 <= readout.height <= 64, readout)
            self.assertTrue(200 <= readout.width <= 400, readout)
            self.assertAlmostEqual(readout.centre_x, WINDOW_CENTRE_X, delta=3)
            self.assertGreater(readout.y, set_time.y + set_time.height)
            self.assertLess(readout.y + readout.height, start.y)

        with self.subTest("Start button"):
            self.assertEqual(start.height, BUTTON_HEIGHT)
            self.assertTrue(BUTTON_HEIGHT <= start.width <= 120, start)
            # Most of the box is the button's own colour; its white label is inside.
            self.assertGreater(start.count, start.width * start.height * 0.6)
            label = OPTIONS.artifacts / "screen-start-button.png"
            desktop.x(["convert", str(picture), "-crop",
                       f"{start.width}x{start.height}+{start.x}+{start.y}", "+repage",
                       str(label)])
            white = desktop.colour_region(label, WHITE)
            self.assertIsNotNone(white, "no label on the Start button")
            self.assertGreater(white.count, 50)

        with self.subTest("button row"):
            self.assertEqual(reset.height, BUTTON_HEIGHT)
            self.assertEqual(reset.y, start.y)
            self.assertEqual(reset.x - (start.x + start.width), RESET_SIDE_MARGIN)
            # The row is centred with the Reset button's right margin included.
            row_right = reset.x + reset.width + RESET_SIDE_MARGIN
            self.assertAlmostEqual((start.x + row_right) / 2, WINDOW_CENTRE_X, delta=1)

        self.assertEqual(sanitizer_reports(program.stderr()), [])

    def test_a_narrow_window_scrolls_the_screen_instead_of_squeezing_it(self):
        desktop = self.desktop
        program = desktop.start_program(OPTIONS.program)
        window = desktop.find_window("Vornika", pid=program.pid)
        desktop.x(["wmctrl", "-i", "-r", hex(window), "-e", f"0,-1,-1,{NARROW[0]},{NARROW[1]}"])
        wait_until(lambda: desktop.client_size(window) == NARROW, 5, f"the window at {NARROW}")

        def settled(name, ready):
            """The Set time, read-out and Start boxes once two pictures in a row agree (the
            resize and the scrolling are drawn over several frames) and `ready` holds."""
            seen = []

            def check():
                picture = desktop.screenshot(name, window)
                seen.append(tuple(desktop.colour_region(picture, c)
                                  for c in (SET_TIME, TEAL, TOMATO)))
                stable = len(seen) > 1 and seen[-1] == seen[-2]
                return seen[-1] if stable and ready(*seen[-1]) else None
            return wait_until(check, 20, f"the page drawn still ({name})", 0.25)

        # From the left edge on, the column starts at its padding: the "Set time" button at
        # 40 + 8 px and running on past the window's right edge, where a squeezed column would
        # end it short; the read-out is not pushed past the left edge.
        set_time, readout, _ = settled("narrow", lambda set_time, readout, _: set_time and readout)
        self.assertEqual(set_time.x, COLUMN_PADDING + BUTTON_MARGIN)
        self.assertGreater(set_time.x + set_time.width, NARROW[0] - SCROLLBAR_ROOM)
        self.assertGreater(readout.x, COLUMN_PADDING)

        # Scrolled to the far right and bottom with the keyboard, the column ends a padding's
        # width inside the window, and the buttons a closing space and a padding above it.
        x, y, _, _ = desktop.client_geometry(window)
        desktop.click(x + 10, y + 10)
        desktop.key(*["Right"] * 20, "End")
        set_time, _, start = settled("narrow-scrolled", lambda set_time, _, start:
                                     set_time and start and set_time.x < COLUMN_PADDING)
        right_gap = NARROW[0] - (set_time.x + set_time.width)
        bottom_gap = NARROW[1] - (start.y + start.height)
        self.assertTrue(COLUMN_PADDING + BUTTON_MARGIN <= right_gap
                        <= COLUMN_PADDING + BUTTON_MARGIN + SCROLLBAR_ROOM, set_time)
        self.assertTrue(2 * COLUMN_PADDING <= bottom_gap <= 2 * COLUMN_PADDING + SCROLLBAR_ROOM,
                        start)
        self.assertEqual(sanitizer_reports(program.stderr()), [])


if __name__ == "__main__":
    OPTIONS = test_main(sys.argv)
    unittest.main()
