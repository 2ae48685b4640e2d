// Answers the countdown's notifications outside the screen: dialogs, the desktop notification and
// the notification-permission check. Request failures are deliberately not caught: they surface as
// unhandled rejections in the developer console and never reach the countdown.

export const WARNING = {
  message: "Please set a valid time before starting the timer.",
  title: "Invalid Timer",
  kind: "warning",
} as const;

export const COMPLETION_TITLE = "Time's up!";
export const COMPLETION_BODY = "Congrats on completing a session! \u{1F389}";
export const COMPLETION_DIALOG = {
  message: `${COMPLETION_TITLE} ${COMPLETION_BODY}`,
  title: "Timer",
  kind: "info",
} as const;

export type SendRequest = (name: string, args?: Record<string, unknown>) => Promise<unknown>;

/** The part of the page-side `Notification` object that the alerts use. */
export interface NotificationApi {
  readonly permission: NotificationPermission;
  requestPermission(): Promise<unknown>;
  new (title: string, options?: NotificationOptions): unknown;
}

export interface AlertsHost {
  sendRequest: SendRequest;
  Notification: NotificationApi;
  log: (...values: unknown[]) => void;
}

export class TimerAlerts {
  readonly #host: AlertsHost;

  constructor(host: AlertsHost) {
    this.#host = host;
  }

  onInvalidStart(): void {
    void this.showMessage(WARNING.message, WARNING.title, WARNING.kind);
  }

  onCountdownCompleted(): void {
    this.showNotification(COMPLETION_TITLE, COMPLETION_BODY);
    void this.showMessage(COMPLETION_DIALOG.message, COMPLETION_DIALOG.title, COMPLETION_DIALOG.kind);
  }

  onPermissionCheckDue(): void {
    void this.checkNotificationPermission();
  }

  async showMessage(message: string, title: string, kind: string): Promise<void> {
    await this.#host.sendRequest("plugin:dialog|message", { message, title, kind });
  }

  showNotification(title: string, body: string): void {
    const options: NotificationOptions & { title: string } = { title, body };
    new this.#host.Notification(title, options);
  }

  /** True while a permission check would send the host nothing: it only writes its console line. */
  get checksAreSilent(): boolean {
    return this.#host.Notification.permission === "granted";
  }

  async checkNotificationPermission(): Promise<void> {
    const { Notification, sendRequest, log } = this.#host;
    const permission = Notification.permission;
    const answer =
      permission === "default"
        ? await sendRequest("plugin:notification|is_permission_granted")
        : permission === "granted";
    log("Notification Permission Granted:", answer);
    if (answer !== true) await Notification.requestPermission();
  }
}
