// Jobs that touch the core, one at a time in the order they came. A job that
// fails fails alone: its own promise rejects, and the next job runs.
export class JobQueue {
    constructor() {
        this.tail = Promise.resolve();
    }

    run(job) {
        const result = this.tail.then(job);
        this.tail = result.catch(() => {});
        return result;
    }
}
