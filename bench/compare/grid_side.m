% grid_side(dir, label): at N = 1024, the K = 0 call (no point work) against
% the host's FFT chain alone on the same 2048 x 2048 complex grid.
function grid_side(dir, label)
  addpath(dir);
  N = 1024;  reps = 5;
  G = complex(zeros(2 * N), zeros(2 * N));  G(1) = 1i;
  f = complex(rand(N), rand(N));
  ta = zeros(reps, 1); tf = ta; tc = ta; ti = ta;
  for r = 1:reps
    tic; S = fftshift(ifft2(fftshift(G))); ti(r) = toc;
    tic; S = fftshift(fft2(fftshift(G))); tc(r) = toc;
    tic; F = nufft2_adjoint([], [], [], N, N); ta(r) = toc;
    tic; t = nufft2_forward([], [], f); tf(r) = toc;
  end
  printf('%-8s adjoint K=0 %.3f s (FFT chain %.3f s: grid-side %.3f s) | forward K=0 %.3f s (FFT chain %.3f s: grid-side %.3f s)\n', ...
         label, median(ta), median(ti), median(ta) - median(ti), median(tf), median(tc), median(tf) - median(tc));
end
