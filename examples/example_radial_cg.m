% Radial reconstruction from several receiver coils: golden-angle spokes,
% density compensation and conjugate gradients on the normal equations,
% through nufft2_operator (each call transforms all coils at once).
%
% The image x (N x N) is seen by C coils with smooth sensitivities S(:,:,c);
% coil c measures y(:, c) = A (S(:,:,c) .* x) at the K radial points.  With
% the density weights W (about the distance of a point from the origin,
% which evens out the crowding of the spokes near the centre), the
% reconstruction solves
%     sum_c conj(S_c) .* A' W A (S_c .* x) = sum_c conj(S_c) .* A' W y_c
% by pcg.  One gridding step (the right-hand side alone, scaled) is the
% classic first guess; CG improves on it, as far as the measured part of
% k-space allows.  The adjoint identity of the
% operator is checked first, to about its tolerance.
N = 64;  C = 4;  spokes = 96;  per_spoke = 2 * N;  tol = 1e-9;

% Golden-angle spokes through the centre of k-space, one period wide.
angle = (0:spokes-1) * pi * (sqrt(5) - 1) / 2;
r = ((0:per_spoke-1) - per_spoke / 2 + 0.5) / per_spoke * N;   % |r| < N/2
xi1 = r(:) * cos(angle);  xi2 = r(:) * sin(angle);
xi1 = xi1(:);  xi2 = xi2(:);  K = numel(xi1);
weights = abs(r(:)) * ones(1, spokes);
weights = weights(:) / max(weights(:));

A = nufft2_operator(xi1, xi2, N, N, tol, weights);

% The adjoint identity for a batch of C coils.
x = randn(N, N, C) + 1i * randn(N, N, C);
y = randn(K, C) + 1i * randn(K, C);
Ax = A.forward(x);
left = sum(conj(Ax(:)) .* y(:));
right = sum(conj(x(:)) .* reshape(A.adjoint(y), [], 1));
mismatch = abs(left - right) / (norm(Ax(:)) * norm(y(:)));
fprintf('adjoint identity over %d coils: mismatch %.1e (tol %.0e)\n', C, mismatch, tol);
assert(mismatch < 10 * tol);

% A phantom of disks, and coil sensitivities peaking at four sides.
[cols, rows] = meshgrid(((1:N) - N/2 - 1) / N);
image = double(cols.^2 + rows.^2 < 0.40^2) ...
      - 0.6 * double((cols - 0.08).^2 + (rows / 1.4).^2 < 0.22^2) ...
      + 0.4 * double((cols + 0.18).^2 + (rows + 0.12).^2 < 0.07^2);
centres = [0.5 0; -0.5 0; 0 0.5; 0 -0.5];
S = zeros(N, N, C);
for c = 1:C
  S(:, :, c) = exp(-((cols - centres(c, 1)).^2 + (rows - centres(c, 2)).^2) / 0.3) ...
             .* exp(1i * pi * c / C);
end
data = A.forward(S .* image);                       % K x C, one call

% The coil-combined normal equations as pcg's function handle.
combine = @(z) sum(conj(S) .* z, 3);
normal = @(v) reshape(combine(A.adjoint(weights .* A.forward(S .* reshape(v, N, N)))), [], 1);
b = reshape(combine(A.adjoint(weights .* data)), [], 1);

tic;
gridded = reshape(b, N, N);
gridded = gridded * (gridded(:)' * image(:)) / (gridded(:)' * gridded(:));   % best scale
[v, flag, relres, iterations] = pcg(normal, b, 1e-6, 40);
seconds = toc;
recon = reshape(v, N, N);
err = @(z) norm(z(:) - image(:)) / norm(image(:));
fprintf(['K = %d points, %d coils: gridding error %.3f, CG error %.3f after %d iterations ', ...
         '(residual %.1e, %.2f s)\n'], K, C, err(gridded), err(recon), iterations, relres, seconds);
% The spokes reach |k| < N/2 only: the corners of k-space stay unmeasured,
% which bounds how close any reconstruction of the sharp-edged phantom gets.
assert(err(recon) < 0.7 * err(gridded) && relres < 1e-2);
