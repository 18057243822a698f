% A forked Octave process calls the transforms after its parent made a large
% (threaded) call: the child must return, with the parent's bits, also from
% a module it loads for the first time (nufft2_forward, which the parent
% has not loaded before the fork).  The child reports through its exit
% status and a file; the parent waits for it with a deadline and kills it
% if it hangs.
function test_fork
  % Octave's own FFT hangs in a forked child when it ran with more than one
  % thread in the parent, with no module loaded at all: that hang is the
  % host's, so the host's FFT runs on one thread here.
  fftw('threads', 1);
  rand('seed', 3);
  K = 3e5;  N = 256;
  x1 = (rand(K, 1) - 0.5) * N;  x2 = (rand(K, 1) - 0.5) * N;
  y = complex(rand(K, 1) - 0.5, rand(K, 1) - 0.5);
  clear nufft2_forward;
  g = nufft2_adjoint(x1, x2, y, N, N);
  out = [tempname() '.mat'];

  pid = fork();
  if pid == 0
    status = 2;
    try
      same = isequal(nufft2_adjoint(x1, x2, y, N, N), g);
      f = nufft2_forward(x1, x2, g);
      save('-binary', out, 'f');
      status = 1 - same;
    catch
    end
    exit(status);
  end
  assert(pid > 0, 'fork failed');

  deadline = time() + 60;
  done = 0;
  while done == 0 && time() < deadline
    [done, status] = waitpid(pid, WNOHANG());
    if done == 0, pause(0.05); end
  end
  if done == 0
    kill(pid, 9);
    waitpid(pid);
    error('the forked child did not return within 60 s');
  end
  assert(WIFEXITED(status), 'the forked child ended by a signal');
  code = WEXITSTATUS(status);
  assert(code == 0, 'the forked child exited with %d (1: other bits, 2: an error)', code);
  child = load(out);
  delete(out);
  assert(isequal(child.f, nufft2_forward(x1, x2, g)), 'the child''s forward call gave other bits');
  disp('fork: the child returned the same bits');
end
