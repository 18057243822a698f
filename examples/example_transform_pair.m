% The two transforms are adjoint to each other: for any array f and any
% values t at the points,
%   sum(conj(nufft2_forward(xi1, xi2, f)) .* t)
%     = N1*N2 * sum(sum(conj(f) .* nufft2_adjoint(xi1, xi2, t, N1, N2)))
% up to the accuracy of the transforms.  Checked here at the default
% tolerance and on the faster single-precision path (tol >= 1e-7) at
% tol = 1e-5, which its float rounding (up to 2e-5 on grids this size)
% meets; a tol of 2e-6 or less would take that path with a warning that
% the rounding exceeds what was asked.
N1 = 64;  N2 = 48;  K = 5000;
xi1 = (rand(K, 1) - 0.5) * N1;           % one period: [-N1/2, N1/2)
xi2 = (rand(K, 1) - 0.5) * N2;
f = randn(N2, N1) + 1i * randn(N2, N1);
t = randn(K, 1) + 1i * randn(K, 1);

for tol = [1e-11, 1e-5]
  tic;
  Af = nufft2_forward(xi1, xi2, f, tol);
  AHt = N1 * N2 * nufft2_adjoint(xi1, xi2, t, N1, N2, tol);
  seconds = toc;
  left = sum(conj(Af) .* t);
  right = sum(sum(conj(f) .* AHt));
  mismatch = abs(left - right) / abs(left);
  fprintf('tol %.0e: <A f, t> = %.6f%+.6fi, <f, A''t> = %.6f%+.6fi, mismatch %.1e (%.3f s)\n', ...
          tol, real(left), imag(left), real(right), imag(right), mismatch, seconds);
  assert(mismatch < 10 * tol);
end
