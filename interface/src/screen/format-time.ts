const twoDigits = (n: number): string => String(n).padStart(2, "0");

/** Whole seconds as HH:MM:SS; 3725 reads 01:02:05. */
export function formatTime(time: number): string {
  const hours = Math.floor(time / 3600);
  const minutes = Math.floor((time % 3600) / 60);
  const seconds = time % 60;
  return `${twoDigits(hours)}:${twoDigits(minutes)}:${twoDigits(seconds)}`;
}
